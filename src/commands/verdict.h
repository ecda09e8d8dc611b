#pragma once
// The verdict lines of the commands, as a person reads them, made from the steps' records.

#include <string>
#include <vector>

#include "common/outcome.h"
#include "record/job_record.h"

namespace eprom {

std::string duration(double seconds);  // "0.41 s", "2 min 5 s"
// "0x0000-0x7FFF, 32768 bytes"
std::string range_text(uint32_t start, uint32_t count);
// "1 pulse: 4090, 2: 6" from a programming record's histogram (several records summed).
std::string pulse_text(const PulseSummary& pulses);
void add_pulses(PulseSummary& total, const PulseSummary& more);
// What a record's diagnoses say, each as a phrase ("all in data bit D4: check that contact").
std::vector<std::string> diagnosis_text(const JobRecord& record);
// The differing cells a pass saw: "12 cells differ, first 0x0010 (part 00, image 12), last
// ...".
std::string mismatch_text(const PassOutcome& outcome, const char* expected_name);

}  // namespace eprom
