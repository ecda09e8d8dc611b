/*
 * Loads and saves whole binary files through C stdio and hands failures back as the system's own
 * error text. Reading stops just past the size limit, so the caller recognises a file that is too
 * long by its length. Writing goes to a ".new" file first, and only a complete, closed file is
 * renamed over the old one.
 */
#include "sim/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eprom {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno as it stands, so it has to be called before any further library call can overwrite
// it.
std::string reason() { return std::strerror(errno); }

}  // namespace

ImageRead read_image(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
  errno = 0;
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    if (errno == ENOENT) return ImageRead::kMissing;
    error = reason();
    return ImageRead::kFailed;
  }
  data.clear();
  uint8_t chunk[4096];
  // A file of exactly kLongestImage bytes takes one more pass, which reads nothing and ends the
  // loop.
  while (data.size() <= kLongestImage) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
    data.insert(data.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  // The last chunk can overshoot by up to 4095 bytes; one byte past the limit is enough to show
  // that the file is too long.
  if (data.size() > kLongestImage) data.resize(kLongestImage + 1);
  // A short count from fread means end of file or an error alike; only this check tells them
  // apart.
  if (std::ferror(f.get())) {
    error = reason();
    return ImageRead::kFailed;
  }
  return ImageRead::kOk;
}

bool write_image(const std::string& path, const uint8_t* data, std::size_t size,
                 std::string& error) {
  const std::string fresh = path + ".new";
  FilePtr f(std::fopen(fresh.c_str(), "wb"));
  if (!f) {
    error = reason();
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f.get()) == size;
  // Buffered bytes may fail to reach the disk only here, so the result counts as much as fwrite's.
  // release() keeps the deleter from closing the file a second time.
  const bool closed = std::fclose(f.release()) == 0;
  if (!written || !closed) {
    error = reason();
    // Comes after the reason is taken, since remove may change errno.
    std::remove(fresh.c_str());
    return false;
  }
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    error = reason();
    std::remove(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace eprom
