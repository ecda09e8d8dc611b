// Image files as the commands read them: raw, Intel HEX and Motorola S-records, by content or
// as asked, with any part, --offset, --start and --truncate. Any text gives an image or an
// ImageError naming the file, never another exception. An image that is read, written back in
// each format and read again holds the same bytes at the same addresses.
//
// The input: a format byte, a part byte, a flags byte (truncate, offset, start), the offset and
// the start (four bytes each, read only when their flag is set), then the file's text.

#include <array>
#include <cstdint>
#include <string>

#include "common/fuzz_input.h"
#include "host/images/image_formats.h"

namespace {

using namespace eprom;

constexpr std::array<ImageFormat, 4> kFormats = {ImageFormat::kByContent, ImageFormat::kRaw,
                                                 ImageFormat::kIntel, ImageFormat::kMotorola};
constexpr std::array<const char*, 4> kParts = {"2764", "27128", "27256", "27512"};
constexpr std::array<uint32_t, 4> kSizes = {0x2000, 0x4000, 0x8000, 0x10000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  ImageReadRules rules;
  rules.format = kFormats[in.below(kFormats.size())];
  // Most bytes give a 2764; the last few the larger parts.
  const uint8_t part_byte = in.byte();
  const std::size_t part = part_byte < 0xFC ? 0 : part_byte & 3u;
  rules.capacity = kSizes[part];
  rules.part_name = kParts[part];
  const uint8_t flags = in.byte();
  rules.truncate = (flags & 1) != 0;
  if ((flags & 2) != 0) rules.offset = in.u32();
  if ((flags & 4) != 0) rules.start = in.u32();
  const std::string text(in.rest());

  Image image;
  try {
    image = parse_image(text, "fuzz.img", rules);
  } catch (const ImageError& e) {
    if (!fuzz::one_line(e.what())) fuzz::fail("an image's message is not one line", e.what());
    if (std::string(e.what()).rfind("fuzz.img", 0) != 0)
      fuzz::fail("an image's message does not name the file", e.what());
    return 0;
  }
  if (image.bytes.size() != rules.capacity || image.present.size() != rules.capacity)
    fuzz::fail("an image not the part's size");
  const uint32_t end = image.end();
  if (image.cells() == 0 || end > rules.capacity || image.first() >= end)
    fuzz::fail("an image's cells out of order");
  for (uint32_t a = 0; a < rules.capacity; ++a)
    if (!image.present[a] && image.bytes[a] != 0xFF) fuzz::fail("a gap that is not 0xFF");

  // The image as far as the file gave data: every byte from address 0 to its end.
  const std::vector<uint8_t> bytes(image.bytes.begin(), image.bytes.begin() + end);
  for (const ImageFormat format :
       {ImageFormat::kRaw, ImageFormat::kIntel, ImageFormat::kMotorola}) {
    if (format != ImageFormat::kRaw && !fits_addresses(rules.offset, bytes.size())) {
      // No HEX or S-record file can hold it: the writer refuses, as the read command does.
      try {
        format_image(bytes, format, rules.offset);
        fuzz::fail("an image past 0xFFFFFFFF written");
      } catch (const ImageError& e) {
        if (!fuzz::one_line(e.what())) fuzz::fail("a refused image's message is not one line");
      }
      continue;
    }
    const std::string written = format_image(bytes, format, rules.offset);
    ImageReadRules again = rules;
    again.format = ImageFormat::kByContent;
    again.start = 0;
    again.truncate = false;
    if (format == ImageFormat::kRaw) again.offset = 0;
    Image reread;
    try {
      reread = parse_image(written, "fuzz.img", again);
    } catch (const ImageError& e) {
      // A raw image that begins like a HEX or S-record file is read as one: say so to read it.
      if (format != ImageFormat::kRaw) fuzz::fail("a written image does not read back", e.what());
      again.format = ImageFormat::kRaw;
      reread = parse_image(written, "fuzz.img", again);
    }
    if (format == ImageFormat::kRaw && format_by_content(written) != ImageFormat::kRaw) {
      again.format = ImageFormat::kRaw;
      reread = parse_image(written, "fuzz.img", again);
    }
    if (reread.bytes != image.bytes) fuzz::fail("an image written and read back differs");
  }
  return 0;
}
