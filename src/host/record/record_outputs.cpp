#include "host/record/record_outputs.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/ground/printable.h"
#include "host/record/map_image.h"
#include "platform/counted.h"
#include "record/record_json.h"

namespace eprom {

namespace {

// Whether what the file holds so far ends with a line end (an empty file does; so does
// anything that cannot be read back, a pipe or a terminal, where nothing can be done).
bool ends_a_line(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  char last = '\n';
  return pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

}  // namespace

Result<void> RecordOutputs::open(const std::optional<std::string>& log_path,
                                 const std::optional<std::string>& map_dir) {
  if (map_dir) {
    const auto refuse = [&](const char* why) {
      return Failure{"cannot write maps to " + quoted(*map_dir) + ": " + why};
    };
    struct stat st {};
    if (::stat(map_dir->c_str(), &st) != 0) {
      if (errno != ENOENT || ::mkdir(map_dir->c_str(), 0777) != 0 ||
          ::stat(map_dir->c_str(), &st) != 0)
        return refuse(std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return refuse("not a directory");
    if (::access(map_dir->c_str(), W_OK | X_OK) != 0) return refuse(std::strerror(errno));
    map_dir_ = map_dir;
  }
  if (log_path) {
    // A regular file is read as well, for the end of what it holds; a file that may only be
    // written is appended to without that look. Anything else is only written: a FIFO opened
    // for reading too would not wait for its reader, and the lines that no reader took would
    // go with the program.
    constexpr int kAppend = O_APPEND | O_CREAT | O_CLOEXEC;
    struct stat st {};
    const bool regular = ::stat(log_path->c_str(), &st) != 0 || S_ISREG(st.st_mode);
    if (regular) log_ = ::open(log_path->c_str(), O_RDWR | kAppend, 0666);
    if (!regular || (log_ < 0 && errno == EACCES))
      log_ = ::open(log_path->c_str(), O_WRONLY | kAppend, 0666);
    if (log_ < 0)
      return Failure{"cannot open the log file " + quoted(*log_path) + ": " + std::strerror(errno)};
    log_path_ = *log_path;
  }
  if (log_ >= 0 || map_dir_) start_writer();
  return {};
}

void RecordOutputs::start_writer() {
  // The thread takes the signal mask it is made with: every stop signal is the main thread's,
  // which waits for keys and checks the stop flag.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  writer_ = std::thread([this] { run_writer(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void RecordOutputs::run_writer() {
  // The allocator gives a new thread its own arena at its first allocation, a few system calls
  // that would otherwise come under the queue's lock, at the first record, with the pass that
  // handed it over waiting for the lock: taken now, while the pass runs.
  delete new std::string(64, ' ');
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (closing_) return;  // finish() writes what is left
    const Entry entry = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // Told with the lock let go, so that this thread (normal priority, perhaps waiting for a
    // processor) holds it only while the queue moves, never through a system call, and a pass
    // under real-time scheduling handing over the next record does not wait on it.
    lock.unlock();
    changed_.notify_all();
    write_entry(entry);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

void RecordOutputs::write_entry(const Entry& entry) {
  if (const auto* record = std::get_if<JobRecord>(&entry))
    write_now(*record);
  else if (log_ >= 0)
    append_line(std::get<std::string>(entry));
}

RecordOutputs::~RecordOutputs() {
  if (finished_) return;
  for (const std::string& message : finish()) tell_error(message);
}

std::vector<std::string> RecordOutputs::finish() {
  finished_ = true;
  if (writer_.joinable()) {
    // What is still queued is written here, where the program would only wait for it (and
    // for the writer to be given a processor): the writer ends the entry it has begun, if
    // any, and goes; the rest follow it in order.
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [this] { return !writing_; });
      if (queue_.empty()) break;
      const Entry entry = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      write_entry(entry);
      lock.lock();
    }
    lock.unlock();
    writer_.join();
  }
  if (log_ >= 0 && ::close(std::exchange(log_, -1)) != 0 && log_error_.empty())
    log_error_ = std::strerror(errno);
  std::vector<std::string> out;
  if (!log_error_.empty())
    out.push_back("cannot write the log file " + quoted(log_path_) + ": " + log_error_);
  if (!map_error_.empty()) out.push_back(map_error_);
  return out;
}

void RecordOutputs::write(const JobRecord& record) { hand_over(record); }

void RecordOutputs::write_line(const std::string& json) { hand_over(json); }

void RecordOutputs::hand_over(Entry entry) {
  if (!writer_.joinable() || finished_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued; });
  queue_.push_back(std::move(entry));
  lock.unlock();
  changed_.notify_all();
}

void RecordOutputs::write_now(const JobRecord& record) {
  if (log_ >= 0) append_line(record_json(record));
  if (map_dir_ && !record.cells.empty()) write_map(record);
}

void RecordOutputs::append_line(const std::string& json) {
  // A line left unfinished by a failed write, of this run or another, ends before this one.
  // The look at the file's end and the write are one step under the lock, which every writer
  // takes: another's line may be under way, and half of it seen, until its write returns.
  const bool locked = flock(log_, LOCK_EX) == 0;
  std::string line;
  line.reserve(json.size() + 2);
  if (!ends_a_line(log_)) line += '\n';
  line += json;
  line += '\n';
  ssize_t n = -1;
  do {
    n = ::write(log_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const int write_error = errno;
  if (locked) flock(log_, LOCK_UN);
  errno = write_error;
  if (static_cast<std::size_t>(n) == line.size() || !log_error_.empty()) return;
  // The rest is not written by a second call: another program's line could come between.
  log_error_ = n < 0 ? std::strerror(errno)
                     : "a line was written only in part (" + std::to_string(n) + " of " +
                           counted(line.size(), "byte") + ")";
}

void RecordOutputs::write_map(const JobRecord& record) {
  const std::string path = *map_dir_ + "/" + map_file_name(record);
  if (const Result<void> written = write_map_png(path, record); !written && map_error_.empty())
    map_error_ = "cannot write the map " + quoted(path) + ": " + written.error();
}

}  // namespace eprom
