#pragma once
// The cells --start with --length or --end name, checked against the part before the card is
// touched. read, blank and list take a range from any of the three (--start alone: to the
// part's end; --length or --end alone: from 0). verify takes one only with --length or --end:
// --start alone keeps placing a raw image's first byte; with a range it names the range, and a
// raw image is the whole part's from address 0.

#include <optional>
#include <string>

#include "commands/jobs.h"
#include "host/options/options.h"

namespace eprom {

// The range, or none for a whole-part job. A range the part cannot hold gives none and a
// one-line problem.
// `start_places_image`: --start alone places a raw image (program, verify) instead of naming
// a range.
std::optional<PartRange> job_range(const JobOptions& job, const EpromType& type,
                                   bool start_places_image, std::string& problem);

}  // namespace eprom
