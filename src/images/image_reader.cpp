/*
 * Turns bytes from memory or from a stdio file into an Image. parse_image and read_image_file each
 * wrap their input in an ImageSource and meet in read_image, which reports a failed allocation as
 * an ImageError. read_whole looks at the first bytes, settles the format from the rules, the
 * content and the name, then hands the same TextReader to the raw copy or to a record parser
 * working through a Placer. The look consumes what it skips, so those bytes travel separately to
 * the raw copy.
 */
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "images/image_formats.h"
#include "images/record_formats.h"
#include "platform/counted.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

class TextSource : public ImageSource {
 public:
  // Holds a view, not a copy: the text must outlive the source. Each read shortens the view, so a
  // spent text gives 0.
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t read(char* to, std::size_t room) override {
    const std::size_t n = std::min(room, text_.size());
    std::memcpy(to, text_.data(), n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

// A file read through stdio, which brings no locale along as a stream would.
class FileSource : public ImageSource {
 public:
  // Neither the stream nor the path is owned; read_image_file closes the one and its caller keeps
  // the other.
  FileSource(std::FILE* in, const std::string& path) : in_(in), path_(path) {}
  std::size_t read(char* to, std::size_t room) override {
    const std::size_t n = std::fread(to, 1, room, in_);
    // A short count means either the end of the file or an error, and only ferror() tells them
    // apart.
    if (n < room && std::ferror(in_) != 0)
      throw ImageError("cannot read the image \"" + path_ + "\": " + std::strerror(errno));
    return n;
  }

 private:
  std::FILE* in_;
  const std::string& path_;
};

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What the file's start shows. Passes over a UTF-8 byte order mark and white space, and keeps
// what it passed (up to `keep` bytes; `passed` counts them all) for a raw image.
ImageFormat content_at_start(TextReader& in, std::string& skipped, uint64_t& passed,
                             std::size_t keep) {
  // The bytes are copied before take() moves past them. With `keep` 4 and 3 bytes held, a run of 3
  // adds one byte to `skipped` but 3 to `passed`.
  auto pass = [&](std::size_t n) {
    const std::string_view bytes = in.look(n);
    if (skipped.size() < keep) skipped.append(bytes.substr(0, keep - skipped.size()));
    passed += n;
    in.take(n);
  };
  if (in.look(3) == "\xEF\xBB\xBF") pass(3);
  // Repeats because white space may run on past one look; at the end of the file the look is
  // empty, `blanks` is 0 and the loop stops.
  for (;;) {
    const std::string_view next = in.look(4096);
    const auto blanks =
        static_cast<std::size_t>(std::find_if_not(next.begin(), next.end(), blank) - next.begin());
    if (blanks == 0) break;
    pass(blanks);
  }
  // A ':' is enough alone, while an 'S' needs a digit after it, so text such as "Start" stays raw.
  // An empty file is raw too.
  const std::string_view start = in.look(2);
  if (!start.empty() && start[0] == ':') return ImageFormat::kIntel;
  if (start.size() == 2 && start[0] == 'S' && std::isdigit(static_cast<unsigned char>(start[1])))
    return ImageFormat::kMotorola;
  return ImageFormat::kRaw;
}

bool is_records(ImageFormat format) {
  return format != ImageFormat::kRaw && format != ImageFormat::kByContent;
}

void read_raw(TextReader& in, const std::string& skipped, uint64_t passed, Image& image,
              const ImageReadRules& rules) {
  // A start at or past the capacity leaves no room, rather than a difference wrapped round to a
  // huge number.
  const uint64_t room = rules.capacity > rules.start ? rules.capacity - rules.start : 0;
  uint64_t length = 0;
  // `length` counts bytes that found no room as well, so the refusal can give the full size. With
  // capacity 8 and start 2 the room is 6: runs of 4 and 4 copy 4 and then 2 bytes, and `length`
  // ends at 8.
  auto place = [&](std::string_view run, uint64_t run_length) {
    if (length < room) {
      const auto n = static_cast<std::ptrdiff_t>(std::min<uint64_t>(run.size(), room - length));
      const auto at = static_cast<std::ptrdiff_t>(rules.start + length);
      std::memcpy(image.bytes.data() + at, run.data(), static_cast<std::size_t>(n));
      image.give(static_cast<uint32_t>(at), static_cast<uint32_t>(n));
    }
    length += run_length;
  };
  // `passed` exceeds the size of `skipped` only when `skipped` already holds a whole capacity of
  // bytes, which fills the room; no gap can open before the next run.
  place(skipped, passed);
  for (std::string_view run = in.next_run(); !run.empty(); run = in.next_run())
    place(run, run.size());
  if (length > room && !rules.truncate)
    throw ImageError(in.name() + ": " + counted(length, "byte") +
                     (rules.start != 0 ? " from " + hex_number(rules.start, 4) : std::string()) +
                     " do not fit the " + rules.part_name + " (" + counted(rules.capacity, "byte") +
                     "); --truncate cuts it");
}

Image read_whole(ImageSource& source, const std::string& name, const ImageReadRules& rules) {
  Image image(rules.capacity);
  image.source = name;
  TextReader in(source, name);
  std::string skipped;
  uint64_t passed = 0;
  // Done even when the rules fix the format: a record parser then starts past any byte order mark,
  // and a raw image gets the skipped bytes back.
  const ImageFormat found = content_at_start(in, skipped, passed, rules.capacity);
  ImageFormat format = rules.format;
  // Content goes before the name: a ".hex" file that starts with "S1" is read as S-records. The
  // name counts only when the content looks raw.
  if (format == ImageFormat::kByContent) {
    format = found;
    const ImageFormat named = format_by_name(name);
    if (format == ImageFormat::kRaw && is_records(named)) {
      // A name that asks for records holds them: no text or bytes of something else go to
      // the part unless --format raw says so. Nothing but white space: a file cut short.
      if (!in.look(1).empty())
        refuse_line(name, in.position_line(),
                    std::string("neither an Intel HEX record nor an S-record, as the name says "
                                "(--format raw takes the file as raw bytes)"));
      // The parser finds no line to read here and refuses the file for its missing end record.
      format = named == ImageFormat::kIntel ? ImageFormat::kIntel : ImageFormat::kMotorola;
    }
  }
  if (format != ImageFormat::kRaw && rules.start != 0)
    throw ImageError(name +
                     ": --start goes with raw images; HEX and S-record files carry "
                     "their addresses (--offset moves them)");
  if (format == ImageFormat::kRaw && rules.offset != 0 && !rules.raw_takes_offset)
    throw ImageError(name +
                     ": --offset goes with HEX and S-record files; a raw image has no "
                     "addresses (--start places it)");
  if (format == ImageFormat::kRaw) {
    read_raw(in, skipped, passed, image, rules);
    image.format = ImageFormat::kRaw;
  } else {
    Placer placer(image, name, rules);
    try {
      if (format == ImageFormat::kIntel) {
        read_intel_hex(in, placer);
        image.format = ImageFormat::kIntel;
      } else {
        // The widest data record decides, not the format asked for: a file read as kS19 that holds
        // S3 records comes out as kS37.
        image.format = read_s_records(in, placer);
      }
    } catch (const ImageError& error) {
      // Raw code may well begin with a ':' or an 'S' and a digit: say what made it records.
      if (rules.format != ImageFormat::kByContent || is_records(format_by_name(name))) throw;
      throw ImageError(std::string(error.what()) + " (taken for " +
                       (format == ImageFormat::kIntel ? "Intel HEX" : "S-records") +
                       " by its first character; --format raw takes the file as raw bytes)");
    }
  }
  // Well-formed records can still place nothing, as in a HEX file with only its end-of-file
  // record.
  if (image.end() == 0) throw ImageError(name + ": the image holds no data");
  return image;
}

}  // namespace

ImageFormat format_by_content(std::string_view text) {
  TextSource source(text);
  // A named variable because TextReader keeps a reference to it.
  const std::string name;
  TextReader in(source, name);
  std::string skipped;
  uint64_t passed = 0;
  return content_at_start(in, skipped, passed, 0);
}

ImageFormat format_by_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "roms.hex/boot" has no extension and is
  // raw.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return ImageFormat::kRaw;
  std::string ext = path.substr(dot + 1);
  // The lambda takes unsigned char because tolower() is undefined for negative values other than
  // EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "hex" || ext == "ihx" || ext == "ihex") return ImageFormat::kIntel;
  if (ext == "s19") return ImageFormat::kS19;
  if (ext == "s28") return ImageFormat::kS28;
  if (ext == "s37") return ImageFormat::kS37;
  if (ext == "srec" || ext == "mot") return ImageFormat::kMotorola;
  return ImageFormat::kRaw;
}

Image read_image(ImageSource& source, const std::string& name, const ImageReadRules& rules) {
  try {
    return read_whole(source, name, rules);
  } catch (const std::bad_alloc&) {
    throw ImageError(name + ": out of memory reading the image");
  }
}

Image parse_image(std::string_view text, const std::string& name, const ImageReadRules& rules) {
  TextSource source(text);
  return read_image(source, name, rules);
}

Image read_image_file(const std::string& path, const ImageReadRules& rules) {
  std::error_code ec;
  // With the error code, a path that cannot be examined does not throw here; fopen() then reports
  // the reason. Directories are caught first because some systems let fopen() open one and fail
  // only at the read.
  if (std::filesystem::is_directory(path, ec))
    throw ImageError("cannot read the image \"" + path + "\": it is a directory");
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                           &std::fclose);
  if (!in) throw ImageError("cannot read the image \"" + path + "\": " + std::strerror(errno));
  FileSource source(in.get(), path);
  return read_image(source, path, rules);
}

}  // namespace eprom
