/*
 * Settles the format an image is written in, checks that its last address can be named, and
 * produces the bytes or text. format_to_write resolves the open choices, fits_addresses tests the
 * range and writing_problem words a refusal. format_image goes through the same steps before it
 * calls a record writer, since the writers leave the range check to their caller.
 */
#include <new>

#include "images/image_formats.h"
#include "images/record_formats.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

// The highest address each format can name.
uint64_t highest_address(ImageFormat format) {
  switch (format) {
    case ImageFormat::kS19: return 0xFFFF;
    case ImageFormat::kS28: return 0xFFFFFF;
    default: return 0xFFFFFFFF;
  }
}

uint64_t last_address(uint32_t offset, std::size_t size) {
  // Added in 64 bits, so 2 bytes at 0xFFFFFFFF end at 0x100000000 instead of wrapping to 0. No
  // bytes count as ending at the offset itself.
  return size == 0 ? offset : offset + static_cast<uint64_t>(size) - 1;
}

}  // namespace

ImageFormat format_to_write(ImageFormat asked, const std::string& path, uint32_t offset,
                            std::size_t size) {
  const ImageFormat format = asked == ImageFormat::kByContent ? format_by_name(path) : asked;
  if (format != ImageFormat::kMotorola) return format;
  const uint64_t last = last_address(offset, size);
  // Takes the narrowest type that reaches the end: 0x100 bytes at 0xFF00 end at 0xFFFF and fit
  // S19, one byte more needs S28. An end past 32 bits still gives kS37, which fits_addresses then
  // refuses.
  return last <= 0xFFFF     ? ImageFormat::kS19
         : last <= 0xFFFFFF ? ImageFormat::kS28
                            : ImageFormat::kS37;
}

bool fits_addresses(ImageFormat format, uint32_t offset, std::size_t size) {
  if (format == ImageFormat::kRaw || format == ImageFormat::kByContent) return true;
  return last_address(offset, size) <= highest_address(format);
}

std::string writing_problem(ImageFormat format, uint32_t offset, std::size_t size,
                            const std::string& what, uint32_t offset_given) {
  // Tested first because fits_addresses passes raw images whatever their offset. An empty result
  // means no problem.
  if (format == ImageFormat::kRaw && offset != 0)
    return "--offset goes with HEX and S-record files; a raw image has no addresses";
  if (fits_addresses(format, offset, size)) return {};
  const uint64_t last = last_address(offset, size);
  // Left out past 32 bits, where the cast would print a wrong, cut-off address.
  const std::string at =
      last <= 0xFFFFFFFF ? " at " + hex_number(static_cast<uint32_t>(last), 4) + "," : "";
  // Only an --offset that was given is named: the addresses may be the data's own.
  std::string text = offset_given != 0 ? "--offset " + hex_number(offset_given, 8) +
                                             " puts the end of " + what + at
                                       : what + " ends" + at;
  text += " past " + hex_number(static_cast<uint32_t>(highest_address(format)), 4) +
          ", the highest address " + format_name(format) + " can name";
  if (format == ImageFormat::kS19 || format == ImageFormat::kS28)
    text += " (--format srec takes records wide enough)";
  return text;
}

std::string format_image(const std::vector<uint8_t>& bytes, ImageFormat format, uint32_t offset) {
  if (format == ImageFormat::kRaw || format == ImageFormat::kByContent)
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  // Only kMotorola changes here; kByContent has already returned as raw bytes, so the empty path
  // is not consulted.
  format = format_to_write(format, "", offset, bytes.size());
  if (!fits_addresses(format, offset, bytes.size()))
    throw ImageError(writing_problem(format, offset, bytes.size(), "the image"));
  try {
    switch (format) {
      case ImageFormat::kIntel: return intel_hex_text(bytes, offset);
      case ImageFormat::kS19: return s_record_text(bytes, offset, 2);
      case ImageFormat::kS28: return s_record_text(bytes, offset, 3);
      default: return s_record_text(bytes, offset, 4);
    }
  } catch (const std::bad_alloc&) {
    throw ImageError("out of memory writing the image");
  }
}

}  // namespace eprom
