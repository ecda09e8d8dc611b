#include "host/shell/archive_images.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "host/ground/stream_names.h"
#include "host/shell/job_streams.h"
#include "images/image_formats.h"

namespace eprom {

std::string archive_file_shown(const std::string& name) {
  return named_descriptor(name, StreamUse::kRead) ? stream_shown(name, StreamUse::kRead) : name;
}

namespace {

Image read_with_capacity(const std::string& name, const JobOptions& job, uint32_t capacity) {
  ImageReadRules rules;
  rules.format = job.format;
  rules.capacity = capacity;
  rules.part_name = "16 MB image";
  rules.offset = job.offset;
  rules.truncate = job.truncate;
  if (const auto fd = named_descriptor(name, StreamUse::kRead))
    return read_image_from_descriptor(*fd, archive_file_shown(name), rules);
  return read_image_file(name, rules);
}

// Room for what a regular file of this size can hold at the addresses a dump has: its own
// size (a raw file), and twice 64 KB for HEX and S-records that start past address 0.
uint32_t likely_capacity(const std::string& name) {
  struct stat st {};
  if (named_descriptor(name, StreamUse::kRead) || ::stat(name.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return kLargestArchiveImage;
  const auto size = static_cast<uint64_t>(st.st_size);
  return static_cast<uint32_t>(
      std::min<uint64_t>(kLargestArchiveImage, std::bit_ceil(std::max<uint64_t>(size, 0x20000))));
}

}  // namespace

std::string read_archive_image(const std::string& name, const JobOptions& job,
                               std::vector<uint8_t>& bytes) {
  Image image;
  try {
    // The room the whole 16 MB takes only where the file's own size does not do; a file
    // refused in the smaller room is read again in the whole, whose message is the one told.
    const uint32_t capacity = likely_capacity(name);
    try {
      image = read_with_capacity(name, job, capacity);
    } catch (const ImageError&) {
      if (capacity == kLargestArchiveImage) throw;
      image = read_with_capacity(name, job, kLargestArchiveImage);
    }
  } catch (const ImageError& e) {
    return e.what();
  }
  if (image.cells() == 0) return archive_file_shown(name) + ": empty: no image in it";
  bytes.assign(image.bytes.begin(), image.bytes.begin() + image.end());
  return "";
}

std::string open_catalogue(const std::string& name, DatIndex& index) {
  const std::string path = stream_path(name, StreamUse::kRead);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return archive_file_shown(name) + ": cannot be read: " + std::strerror(errno);
  if (!S_ISREG(st.st_mode))
    return archive_file_shown(name) +
           ": not a regular file: a catalogue is read twice (for its index, then for the ROMs "
           "found), so it cannot come from a pipe or a device";
  index.read_file(path);
  return "";
}

}  // namespace eprom
