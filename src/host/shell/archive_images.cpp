#include "host/shell/archive_images.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/ground/stream_names.h"
#include "host/shell/job_streams.h"
#include "images/image_formats.h"

namespace eprom {

std::string archive_file_shown(const std::string& name) {
  return named_descriptor(name, StreamUse::kRead) ? stream_shown(name, StreamUse::kRead) : name;
}

std::string read_archive_image(const std::string& name, const JobOptions& job,
                               std::vector<uint8_t>& bytes) {
  ImageReadRules rules;
  rules.format = job.format;
  rules.capacity = kLargestArchiveImage;
  rules.part_name = "16 MB image";
  rules.offset = job.offset;
  rules.truncate = job.truncate;
  Image image;
  try {
    if (const auto fd = named_descriptor(name, StreamUse::kRead))
      image = read_image_from_descriptor(*fd, archive_file_shown(name), rules);
    else
      image = read_image_file(name, rules);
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
