#pragma once
// Where finished records go: a line of JSON appended to the --log file, and a map picture in
// the --map directory for each pass over the part. Both are written when an operation has
// ended, never during one. A write that fails does not stop the program: the first failure of
// each is told when the run ends, and fails the run.
//
// Each line goes out in one write on a descriptor opened for appending, so that lines of
// programs logging to the same file at once never interleave, and a line that failed half-way
// is followed by a fresh line: a failure loses that line and no other. A map replaces its file
// whole (replace_file): the name holds a complete picture or none, whatever happens.

#include <optional>
#include <string>
#include <vector>

#include "host/files/file_replace.h"
#include "record/job_record.h"

namespace eprom {

class RecordOutputs {
 public:
  // Opens the log for appending and makes sure the map directory can take files (making it
  // when it is missing); gives false and a one-line reason when either cannot be had.
  bool open(const std::optional<std::string>& log_path, const std::optional<std::string>& map_dir,
            std::string& error);
  // Tells on standard error what finish() has not given.
  ~RecordOutputs();

  void write(const JobRecord& record);
  // Closes the log; gives the failures to tell, a message each, none when all went well.
  std::vector<std::string> finish();

 private:
  void append_line(const std::string& line);
  void write_map(const JobRecord& record);

  int log_ = -1;  // closed by finish()
  std::string log_path_;
  std::optional<std::string> map_dir_;
  SweptFolders swept_;  // the map directory, once looked through for leftovers
  std::string log_error_;
  std::string map_error_;
  bool finished_ = false;
};

}  // namespace eprom
