#include "host/record/record_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/ground/printable.h"
#include "host/record/map_image.h"
#include "record/record_json.h"

namespace eprom {

bool RecordOutputs::open(const std::optional<std::string>& log_path,
                         const std::optional<std::string>& map_dir, std::string& error) {
  if (map_dir) {
    const auto refuse = [&](const char* why) {
      error = "cannot write maps to " + quoted(*map_dir) + ": " + why;
      return false;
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
    log_ = std::fopen(log_path->c_str(), "a");
    if (log_ == nullptr) {
      error = "cannot open the log file " + quoted(*log_path) + ": " + std::strerror(errno);
      return false;
    }
    log_path_ = *log_path;
  }
  return true;
}

RecordOutputs::~RecordOutputs() {
  if (log_ != nullptr && std::fclose(log_) != 0 && log_error_.empty())
    log_error_ = std::strerror(errno);
  const std::string told = failures();
  if (!told.empty()) std::fputs(told.c_str(), stderr);
}

std::string RecordOutputs::failures() const {
  std::string out;
  if (!log_error_.empty())
    out += "eprom: cannot write the log file " + printable(quoted(log_path_)) + ": " + log_error_ +
           "\n";
  if (!map_error_.empty()) out += "eprom: " + printable(map_error_) + "\n";
  return out;
}

void RecordOutputs::write(const JobRecord& record) {
  if (log_ != nullptr) {
    const std::string line = record_json(record) + "\n";
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), log_) == line.size();
    if ((!written || std::fflush(log_) != 0) && log_error_.empty())
      log_error_ = errno != 0 ? std::strerror(errno) : "write failed";
    std::clearerr(log_);
  }
  if (map_dir_ && !record.cells.empty()) {
    const std::string path = *map_dir_ + "/" + map_file_name(record);
    std::string why;
    if (!write_map_png(path, record.cells, why) && map_error_.empty())
      map_error_ = "cannot write the map " + quoted(path) + ": " + why;
  }
}

}  // namespace eprom
