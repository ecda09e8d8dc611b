#include "host/shell/read_catalogues.h"

#include "archive/identify.h"
#include "host/shell/archive_images.h"
#include "platform/hex_text.h"
#include "record/record_decoder.h"

namespace eprom {

std::string ReadCatalogues::open(const std::vector<std::string>& names) {
  dats_.assign(names.size(), DatIndex{});
  try {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::string problem = open_catalogue(names[i], dats_[i]); !problem.empty())
        return problem;
  } catch (const DatError& e) {
    return e.what();
  }
  return "";
}

std::string ReadCatalogues::look_up(std::span<const uint8_t> part,
                                    std::vector<CatalogueMatch>& matches) const {
  matches.clear();
  const std::vector<ImageToIdentify> images = {{"the part", {part.begin(), part.end()}}};
  std::vector<ImageIdentity> found;
  try {
    found = identify(images, dats_);
  } catch (const DatError& e) {
    return std::string("the part was not looked up: ") + e.what();
  }
  const ImageIdentity& identity = found.front();
  for (const Identified& f : identity.found)
    matches.push_back({f.dat, f.entry.line, f.entry.set, f.entry.name,
                       likeness_name(f.way.likeness), f.sha1_checked});
  if (identity.found.empty()) {
    std::string files;
    for (std::size_t i = 0; i < dats_.size(); ++i)
      files += (i == 0 ? "" : i + 1 == dats_.size() ? " or " : ", ") + dats_[i].file();
    return "the part is no ROM of " + files + " (CRC-32 " + hex_digits(crc32_of(part), 8) + ")";
  }
  std::string line = "the part is " + identity_phrase(identity.found.front(), part.size());
  if (identity.found.size() > 1)
    line += " (and " + std::to_string(identity.found.size() - 1) + " more in the record)";
  return line;
}

}  // namespace eprom
