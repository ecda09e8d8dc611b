#pragma once
// What the job record is told of the run itself: the card it drives, how long a count of the
// clock lasts, and who asked: the menu or a command, with the words typed, under a new run id.
// The menu's recording and a command's both start from it, once a run.

#include <optional>
#include <string>
#include <vector>

#include "record/job_record.h"

namespace eprom {

// What the record takes from the command line.
struct RecordAsked {
  std::string card;                    // "sim", "ports" or "devport"
  std::optional<std::string> station;  // --station; the host's name without it
  std::string command;                 // the command's name; empty for the menu
  std::vector<std::string> arguments;  // the words typed
};

// seconds_per_count is 0 in virtual time: no count has a length there.
JobRecorder::Setup record_setup(const RecordAsked& asked, bool real_time);

}  // namespace eprom
