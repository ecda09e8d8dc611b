/*
 * Sums up an image's data range, then words the result as a verdict line or a JSON object. Both
 * writers take the sums ready-made, so they report the same figures.
 */
#include "commands/image_sums.h"

#include <nlohmann/json.hpp>
#include <span>

#include "commands/verdict.h"
#include "platform/hex_text.h"
#include "record/record_decoder.h"

namespace eprom {

ImageSums image_sums(const Image& image, uint8_t block_checksum) {
  ImageSums sums;
  sums.start = image.first();
  // Gaps count too: data from 0x0100 up to an end of 0x0200 is 256 bytes, however few the file
  // gave. An image without data must give 0 here, which the text reports as no data.
  sums.count = image.end() - sums.start;
  sums.with_data = image.cells();
  const std::span<const uint8_t> bytes(image.bytes.data() + sums.start, sums.count);
  sums.crc32 = crc32_of(bytes);
  sums.sum16 = sum16_of(bytes);
  sums.block_checksum = block_checksum;
  return sums;
}

std::string image_sums_text(const Image& image, const ImageSums& sums) {
  std::string text = image.source + ": ";
  if (sums.count == 0) {
    text += "no data";
  } else {
    text += range_text(sums.start, sums.count);
    if (sums.with_data != sums.count)
      text += " (" + std::to_string(sums.with_data) + " with data, gaps as FF)";
  }
  return text + ", CRC-32 " + hex_digits(sums.crc32, 8) + ", sum " + hex_number(sums.sum16, 4) +
         "; 2 KB checksum " + hex_digits(sums.block_checksum, 2);
}

std::string image_sums_json(const Image& image, const ImageSums& sums) {
  const nlohmann::ordered_json j = {
      {"image", image.source},
      {"format", format_name(image.format)},
      {"start", sums.start},
      {"count", sums.count},
      {"with_data", sums.with_data},
      {"gap_fill", "FF"},
      {"crc32", hex_digits(sums.crc32, 8)},
      {"sum16", hex_digits(sums.sum16, 4)},
      {"checksum_2k", hex_digits(sums.block_checksum, 2)},
  };
  // The source name may not be UTF-8; the default handler would throw, while replace puts U+FFFD
  // for the bad bytes.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eprom
