#pragma once
// Where finished records go: a line of JSON appended to the --log file, flushed at once, and a
// map picture in the --map directory for each pass over the part. Both are written when an
// operation has ended, never during one. A write that fails does not stop the program: the
// first failure of each is told on standard error when the run ends.

#include <cstdio>
#include <optional>
#include <string>

#include "record/job_record.h"

namespace eprom {

class RecordOutputs {
 public:
  // Opens the log for appending and makes sure the map directory can take files (making it
  // when it is missing); gives false and a one-line reason when either cannot be had.
  bool open(const std::optional<std::string>& log_path, const std::optional<std::string>& map_dir,
            std::string& error);
  ~RecordOutputs();

  void write(const JobRecord& record);
  // The failures to tell, one line each; empty when all went well.
  std::string failures() const;

 private:
  std::FILE* log_ = nullptr;
  std::string log_path_;
  std::optional<std::string> map_dir_;
  std::string log_error_;
  std::string map_error_;
};

}  // namespace eprom
