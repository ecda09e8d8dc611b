#pragma once
// Where finished records go: a line of JSON appended to the --log file, and a map picture in
// the --map directory for each pass over the part. A thread of their own writes them, in the
// order the operations ended, so that no operation waits for the disk: it runs at the priority
// the program started with, hears no signal, and shares no lock with a pass. What it has not
// taken when the run ends, the run's own thread writes, after it and in order. A write that fails
// does not stop the program: the first failure of each is told when the run ends, and fails
// the run.
//
// Each line goes out in one write on a descriptor opened for appending, so that lines of
// programs logging to the same file at once never interleave, and a line that failed half-way
// is followed by a fresh line: a failure loses that line and no other. A map replaces its file
// whole (replace_file): the name holds a complete picture or none, whatever happens.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/files/file_replace.h"
#include "platform/result.h"
#include "record/job_record.h"

namespace eprom {

class RecordOutputs {
 public:
  // Opens the log for appending and makes sure the map directory can take files (making it
  // when it is missing); fails with a one-line reason when either cannot be had.
  Result<void> open(const std::optional<std::string>& log_path,
                    const std::optional<std::string>& map_dir);
  RecordOutputs() = default;
  RecordOutputs(const RecordOutputs&) = delete;
  RecordOutputs& operator=(const RecordOutputs&) = delete;
  // Tells on standard error what finish() has not given.
  ~RecordOutputs();

  // Hands the record to the writing thread (waiting only while it has kQueued records still
  // to write).
  void write(const JobRecord& record);
  // The same for a line of the log that is not an operation's record (JSON, without its line
  // end), in its place among the records.
  void write_line(const std::string& json);
  // Sees every record handed over written (those the writer has not taken yet are written on
  // the calling thread, which would only wait for them), closes the log and gives the failures
  // to tell, a message each, none when all went well.
  std::vector<std::string> finish();

 private:
  static constexpr std::size_t kQueued = 8;

  using Entry = std::variant<JobRecord, std::string>;  // a record, or a line of its own

  void hand_over(Entry entry);
  void start_writer();
  void run_writer();
  void write_entry(const Entry& entry);
  void write_now(const JobRecord& record);
  void append_line(const std::string& line);
  void write_map(const JobRecord& record);

  int log_ = -1;  // closed by finish()
  std::string log_path_;
  std::optional<std::string> map_dir_;
  std::string log_error_;
  std::string map_error_;
  bool finished_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> queue_;
  bool closing_ = false;
  bool writing_ = false;  // the writer is writing an entry it has taken
  std::thread writer_;
};

}  // namespace eprom
