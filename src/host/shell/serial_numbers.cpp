/*
 * Keeps the next serial number in memory and, when a file is named, on disk as well. Opening takes
 * the number from the file or creates the file with the field's first number. Stamping puts the
 * current number into a copy of an image without using it up, and spending moves on to the next.
 * Spending writes the file before the number in memory advances, so a failed write leaves the same
 * number current.
 */
#include "host/shell/serial_numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "host/files/file_replace.h"
#include "host/files/run_lock.h"
#include "host/ground/printable.h"

namespace eprom {

namespace {

constexpr int kOpenAttempts = 8;
constexpr std::size_t kLongestSerialFile = 32;

std::string number_line(uint64_t n) { return std::to_string(n) + "\n"; }

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One decimal number, and at most a line end after it.
std::optional<uint64_t> number_in(std::string text) {
  // Takes "42" with or without its line end; a sign, a space, a carriage return or a second line
  // leaves a character that is no digit, and the text is refused.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return parse_unsigned(text);
}

std::string replace_failure(const ReplaceResult& result) {
  std::string why = std::strerror(result.error);
  if (result.status == ReplaceStatus::kDamaged) why += "; its old contents could not be put back";
  return why;
}

}  // namespace

std::string SerialNumbers::open(const SerialField& field, const std::optional<std::string>& file) {
  field_ = field;
  next_ = field.first;
  path_ = file;
  if (!file) return {};
  const std::string& path = *file;
  const std::string name = "the serial file " + quoted(path);
  // Each pass starts again from the name, since another run may create or replace the file between
  // the open and the lock, and a number read from a replaced file would be stale.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd && errno == ENOENT) {
      ReplaceOptions options;
      options.only_new = true;
      options.lock = true;
      const std::string first = number_line(next_);
      ReplaceResult made = replace_file(path, bytes_of(first), options);
      if (made.error == EEXIST) continue;  // another run made it just now: look again
      if (!made.ok()) return "cannot create " + name + ": " + replace_failure(made);
      held_ = std::move(made.file);
      return {};
    }
    if (!fd) return "cannot open " + name + ": " + std::strerror(errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return "cannot read " + name + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return name + " is not a regular file";
    std::string why;
    const RunLock lock = lock_for_run(fd.get(), path, info, name, why);
    if (lock == RunLock::kRefused) return why;
    if (lock == RunLock::kReplaced) continue;
    std::string text;
    char buf[kLongestSerialFile + 1];
    for (ssize_t n; (n = ::read(fd.get(), buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return "cannot read " + name + ": " + std::strerror(errno);
      text.append(buf, static_cast<std::size_t>(n));
      // Stops once more than 32 bytes have come in, so that a large file named by mistake is not
      // read whole.
      if (text.size() > kLongestSerialFile) break;
    }
    const std::optional<uint64_t> number = number_in(text);
    if (!number) return name + " does not hold one decimal number on one line";
    next_ = *number;
    if (!serial_bytes(field_, next_))
      return name + " gives " + std::to_string(next_) + ", which does not fit the serial field";
    held_ = std::move(fd);
    return {};
  }
  return name + " keeps being replaced by another run";
}

std::optional<Image> SerialNumbers::stamped(const Image& image, std::string& why) const {
  const std::optional<std::vector<uint8_t>> bytes = serial_bytes(field_, next_);
  if (!bytes) {
    why = "serial " + std::to_string(next_) + " does not fit " + std::to_string(field_.length) +
          (field_.length == 1 ? " byte" : " bytes") + " as " +
          std::string(coding_name(field_.coding));
    return std::nullopt;
  }
  Image out = image;
  const uint32_t end = field_.address + field_.length;
  // A 2-byte field at 0x100 ends at 0x102, so a 256-byte image grows by two. Cells added below the
  // field stay 0xFF and not present; only the field's own are set.
  if (out.bytes.size() < end) {
    out.bytes.resize(end, 0xFF);
    out.present.resize(end, false);
  }
  for (uint32_t i = 0; i < field_.length; ++i) out.set(field_.address + i, (*bytes)[i]);
  return out;
}

std::string SerialNumbers::spend() {
  // Tested before the file is touched: one more than the largest 64-bit value would wrap to 0.
  if (next_ == std::numeric_limits<uint64_t>::max()) return "no serial number follows this one";
  if (path_) {
    ReplaceOptions options;
    options.lock = true;
    const std::string after = number_line(next_ + 1);
    ReplaceResult written = replace_file(*path_, bytes_of(after), options);
    if (!written.ok())
      return "cannot write the serial file " + quoted(*path_) + ": " + replace_failure(written);
    // The replacement is a new file under the name, so the descriptor held for the run has to
    // change over to it.
    if (written.file) held_ = std::move(written.file);
  }
  ++next_;
  return {};
}

}  // namespace eprom
