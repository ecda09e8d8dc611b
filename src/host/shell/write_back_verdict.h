#pragma once
// A job that went well on the simulated part whose socket file then could not take the new
// contents: the part is lost with the run, so no line of the verdict may end as a success.

#include <string>
#include <vector>

namespace eprom {

// Each ": ok" of the verdicts' lines (and what follows it on its line) becomes ": not saved".
void mark_not_saved(std::vector<std::string>& report);

// The line --json adds after the records: {"operation":"write-back","outcome":"failed",...}.
std::string write_back_failure_json(const std::string& message);

}  // namespace eprom
