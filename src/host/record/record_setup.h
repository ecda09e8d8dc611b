#pragma once
// What the job record is told of the run itself: the card it drives, how long a count of the
// clock lasts, and who asked: the menu or a command, with the words typed, under a new run id.
// The menu's recording and a command's both start from it, once a run.

#include "host/options/options.h"
#include "record/job_record.h"

namespace eprom {

// seconds_per_count is 0 in virtual time: no count has a length there.
JobRecorder::Setup record_setup(const Options& options, bool real_time);

}  // namespace eprom
