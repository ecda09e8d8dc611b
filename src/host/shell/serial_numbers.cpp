#include "host/shell/serial_numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "host/files/file_replace.h"
#include "host/files/run_lock.h"
#include "host/ground/printable.h"
#include "host/ground/stop_signals.h"
#include "platform/counted.h"
#include "record/record_json.h"
#include "record/record_lines.h"

namespace eprom {

namespace {

// Each look that finds the file replaced meanwhile means another station drew a number: a
// station that loses this many times in a row is told so rather than waiting on.
constexpr int kOpenAttempts = 1000;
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

std::string file_name(const std::string& path) { return "the serial file " + quoted(path); }

int write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A line left cut short by a write that failed is ended before the next one.
bool ends_a_line(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size == 0) return true;
  char last = 0;
  return pread(fd, &last, 1, info.st_size - 1) != 1 || last == '\n';
}

std::string history_text(const std::string& path) {
  return "the serial file's history " + quoted(path);
}

// The history, made empty where it is missing (its name synced to the disk before any line
// goes into it); none, with the reason, where it cannot take lines.
UniqueFd open_history(const std::string& path, std::string& why) {
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::open(path.c_str(), flags));
  bool made = false;
  if (!fd && errno == ENOENT) {
    fd.reset(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
    made = static_cast<bool>(fd);
    if (!fd && errno == EEXIST) fd.reset(::open(path.c_str(), flags));
  }
  if (!fd) {
    why = "cannot open " + history_text(path) + ": " + std::strerror(errno);
    return {};
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    why = history_text(path) + " is not a regular file";
    return {};
  }
  if (const int e = made ? sync_folder_of(path) : 0; e != 0) {
    why = "cannot create " + history_text(path) + ": " + std::strerror(e);
    return {};
  }
  return fd;
}

}  // namespace

std::string SerialNumbers::open(const SerialField& field, const std::optional<std::string>& file) {
  field_ = field;
  next_ = field.first;
  path_ = file;
  if (!file) return {};
  const std::string& path = *file;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT) {
      ReplaceOptions options;
      options.only_new = true;
      const ReplaceResult made = replace_file(path, bytes_of(number_line(next_)), options);
      if (made.error == EEXIST) continue;  // another station made it just now: read that one
      if (!made.ok()) return "cannot create " + file_name(path) + ": " + replace_failure_text(made);
      return history_problem();
    }
    std::string why;
    const std::optional<uint64_t> number = next(why);
    if (!number) return why;
    if (!serial_bytes(field_, *number))
      return file_name(path) + " gives " + std::to_string(*number) +
             ", which does not fit the serial field";
    next_ = *number;
    return history_problem();
  }
  return file_name(path) + " keeps being replaced by another run";
}

UniqueFd SerialNumbers::locked(std::string& why) const {
  const std::string name = file_name(*path_);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    UniqueFd fd(::open(path_->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
      why = "cannot open " + name + ": " + std::strerror(errno);
      return {};
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
      why = "cannot read " + name + ": " + std::strerror(errno);
      return {};
    }
    if (!S_ISREG(info.st_mode)) {
      why = name + " is not a regular file";
      return {};
    }
    // Nothing is drawn yet: a signal that comes while another station draws ends the wait.
    const RunLock lock =
        wait_for_lock(fd.get(), *path_, info, name, why, [] { StopSignals::check(); });
    if (lock == RunLock::kRefused) return {};
    if (lock == RunLock::kReplaced) continue;
    return fd;
  }
  why = name + " keeps being replaced by another run";
  return {};
}

std::optional<uint64_t> SerialNumbers::number_in_file(int fd, std::string& why) const {
  const std::string name = file_name(*path_);
  std::string text;
  char buf[kLongestSerialFile + 1];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + name + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
    if (text.size() > kLongestSerialFile) break;
  }
  const std::optional<uint64_t> number = number_in(text);
  if (!number) {
    why = name + " does not hold one decimal number on one line";
    return std::nullopt;
  }
  return number;
}

std::optional<uint64_t> SerialNumbers::next(std::string& why) {
  if (!path_) return next_;
  const UniqueFd fd = locked(why);
  if (!fd) return std::nullopt;
  return number_in_file(fd.get(), why);
}

std::optional<Image> SerialNumbers::stamped(const Image& image, uint64_t number,
                                            std::string& why) const {
  const std::optional<std::vector<uint8_t>> bytes = serial_bytes(field_, number);
  if (!bytes) {
    why = "serial " + std::to_string(number) + " does not fit " + counted(field_.length, "byte") +
          " as " + std::string(coding_name(field_.coding));
    return std::nullopt;
  }
  Image out = image;
  const uint32_t end = field_.address + field_.length;
  if (out.bytes.size() < end) {
    out.bytes.resize(end, 0xFF);
    out.present.resize(end, false);
  }
  for (uint32_t i = 0; i < field_.length; ++i) out.set(field_.address + i, (*bytes)[i]);
  return out;
}

std::string SerialNumbers::history_problem() const {
  std::string why;
  open_history(history_name(*path_), why);
  return why;
}

std::string SerialNumbers::note_draw(uint64_t number, uint32_t part) const {
  const std::string path = history_name(*path_);
  std::string why;
  const UniqueFd fd = open_history(path, why);
  if (!fd) return why;
  std::string line = record_line(SerialDrawLine{number, drawer_.station, drawer_.run, part,
                                                iso8601_utc(std::chrono::system_clock::now())}) +
                     "\n";
  if (!ends_a_line(fd.get())) line.insert(0, "\n");
  int e = write_all(fd.get(), line);
  if (e == 0 && fsync(fd.get()) != 0 && errno != EINVAL) e = errno;
  if (e != 0) return "cannot write " + history_text(path) + ": " + std::strerror(e);
  return {};
}

SerialDraw SerialNumbers::draw(uint64_t number, uint32_t part) {
  SerialDraw d;
  if (number == std::numeric_limits<uint64_t>::max()) {
    d.why = "no serial number follows " + std::to_string(number);
    return d;
  }
  if (!path_) {
    next_ = number + 1;
    d.outcome = SerialDraw::Outcome::kTaken;
    return d;
  }
  const UniqueFd fd = locked(d.why);
  if (!fd) return d;
  const std::optional<uint64_t> now = number_in_file(fd.get(), d.why);
  if (!now) return d;
  if (*now != number) {
    d.outcome = SerialDraw::Outcome::kMovedOn;
    d.moved_to = *now;
    return d;
  }
  // The history first: a station killed after it, before the file moves on, has spent
  // nothing, and the next draw of the number notes it again.
  if (std::string why = note_draw(number, part); !why.empty()) {
    d.why = std::move(why);
    return d;
  }
  ReplaceOptions options;
  options.lock = true;  // the next station's wait goes on until this draw is over
  const ReplaceResult written = replace_file(*path_, bytes_of(number_line(number + 1)), options);
  if (written.ok()) {
    next_ = number + 1;
    d.outcome = SerialDraw::Outcome::kTaken;
    return d;
  }
  d.why = "cannot write " + file_name(*path_) + ": " + replace_failure_text(written);
  // The name may give the next number already (a folder not synced) or nothing one can read
  // (a write in place that could not be undone): the number is not given again either way.
  if (written.status != ReplaceStatus::kNotWritten) {
    next_ = number + 1;
    d.outcome = SerialDraw::Outcome::kSpent;
  }
  return d;
}

}  // namespace eprom
