// Image files as the commands read them: raw, Intel HEX and Motorola S-records, by content or
// as asked, with any part, --offset, --start and --truncate. Any text gives an image or an
// ImageError naming the file, never another exception. An image that is read, written back in
// any of the formats and read again holds the same bytes at the same addresses.
//
// The input: a format byte, a part byte, a flags byte (truncate, offset, start, the format to
// write back in), the offset and the start (four bytes each, read only when their flag is set),
// then the file's text.

#include <array>
#include <cstdint>
#include <string>

#include "common/fuzz_input.h"
#include "images/image_formats.h"

namespace {

using namespace eprom;

constexpr std::array<ImageFormat, 4> kFormats = {ImageFormat::kByContent, ImageFormat::kRaw,
                                                 ImageFormat::kIntel, ImageFormat::kMotorola};
constexpr std::array<const char*, 4> kParts = {"2764", "27128", "27256", "27512"};
constexpr std::array<uint32_t, 4> kSizes = {0x2000, 0x4000, 0x8000, 0x10000};

// Every cell the file did not give holds 0xFF. (Left out of the coverage the fuzzer follows.)
bool fuzz_unguided_gaps_erased(const Image& image) {
  for (std::size_t a = 0; a < image.bytes.size(); ++a)
    if (!image.present[a] && image.bytes[a] != 0xFF) return false;
  return true;
}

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
  const uint32_t first = image.first();
  const uint32_t end = image.end();
  if (image.cells() == 0 || end > rules.capacity || first >= end)
    fuzz::fail("an image's cells out of order");
  if (!fuzz_unguided_gaps_erased(image)) fuzz::fail("a gap that is not 0xFF");

  // Written back from its first byte to its last, gaps as 0xFF, in the format the flags pick
  // (one a run: the fuzzer tries them all), and read again: a raw file from its start, a HEX
  // or S-record file at its addresses.
  constexpr std::array<ImageFormat, 6> kWritten = {ImageFormat::kRaw,      ImageFormat::kIntel,
                                                   ImageFormat::kMotorola, ImageFormat::kS19,
                                                   ImageFormat::kS28,      ImageFormat::kS37};
  const ImageFormat format = kWritten[(flags >> 3) % kWritten.size()];
  const std::vector<uint8_t> bytes(image.bytes.begin() + first, image.bytes.begin() + end);
  const uint64_t base = static_cast<uint64_t>(rules.offset) + first;
  ImageReadRules again;
  again.capacity = rules.capacity;
  again.part_name = rules.part_name;
  again.format = format;
  if (format == ImageFormat::kRaw) {
    again.start = first;
  } else if (!fits_addresses(format, rules.offset, end)) {
    // The format cannot hold it: the writer refuses, as the read command does.
    if (base > 0xFFFFFFFF) return 0;  // not even its first byte has an address
    try {
      format_image(bytes, format, static_cast<uint32_t>(base));
      fuzz::fail("an image past 0xFFFFFFFF written");
    } catch (const ImageError& e) {
      if (!fuzz::one_line(e.what())) fuzz::fail("a refused image's message is not one line");
    }
    return 0;
  } else {
    again.offset = rules.offset;
  }
  const std::string written = format_image(bytes, format, static_cast<uint32_t>(base));
  Image reread;
  try {
    reread = parse_image(written, "fuzz.img", again);
  } catch (const ImageError& e) {
    fuzz::fail("a written image does not read back", e.what());
  }
  if (reread.bytes != image.bytes) fuzz::fail("an image written and read back differs");
  return 0;
}
