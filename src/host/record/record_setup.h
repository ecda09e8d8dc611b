#pragma once
// What the job record is told of the run itself: the card it drives and how long a count of
// the clock lasts. The menu's recording and a command's both start from it.

#include "host/options/options.h"
#include "record/job_record.h"

namespace eprom {

// seconds_per_count is 0 in virtual time: no count has a length there.
JobRecorder::Setup record_setup(const Options& options, bool real_time);

}  // namespace eprom
