#pragma once
// The verdict lines of the commands, as a person reads them, made from the steps' records.
//
// A verdict's text holds its lines separated by '\n': the first says what was done and how it
// went, the others (printed indented) what else the record knows. Printed, no line is wider
// than kVerdictWidth: fit_line breaks one that is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/eprom_types.h"
#include "common/outcome.h"
#include "record/job_record.h"

namespace eprom {

inline constexpr std::size_t kVerdictWidth = 80;
inline constexpr std::string_view kVerdictIndent = "  ";

std::string duration(double seconds);  // "0.41 s", "2 min 5 s"
// The card's own time for `counts` counted waits, as a real card runs them (50 ms / 0x5100 a
// count), whatever clock the run had: "3.20 s".
std::string card_time(uint64_t counts);
// "0x0000-0x7FFF, 32768 bytes"
std::string range_text(uint32_t start, uint32_t count);
// "bytes 4090 at 1 pulse, 6 at 2" from a programming record's histogram (several records
// summed).
std::string pulse_text(const PulseSummary& pulses);
void add_pulses(PulseSummary& total, const PulseSummary& more);
// What a record's diagnoses say, each as a phrase ("all in data bit D4: check that contact").
std::vector<std::string> diagnosis_text(const JobRecord& record);
// What a read of the whole part tells of it beyond its bytes: that it is blank, or that its
// contents repeat across an address line, and what that may mean for a part of this type.
std::vector<std::string> read_notes(const JobRecord& record, const EpromType& type);
// The differing cells a pass saw: "12 cells differ", and on a line of its own "first 0x0010
// (part 00, image 12), last ...".
std::string mismatch_text(const PassOutcome& outcome, const char* expected_name);

// One line of a verdict as lines of at most `first_width` columns for the first and
// `rest_width` for the others, broken at spaces (after a comma, semicolon or colon where that
// keeps the line at least half full). A word longer than the width (a long file name) stands
// whole on a line of its own.
std::vector<std::string> fit_line(std::string_view line, std::size_t first_width,
                                  std::size_t rest_width);

}  // namespace eprom
