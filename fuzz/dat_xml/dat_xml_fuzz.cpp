// ROM catalogues in Logiqx XML: any text gives ROMs or a one-line error with the file and line,
// the same whether it is read whole or in pieces, and what it gives is indexed and found.
//
// The input: a byte that picks where the text is cut into pieces, then the text.

#include "common/dat_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  eprom::fuzz::check_catalogue_reader(eprom::DatFormat::kXml, data, size);
  return 0;
}
