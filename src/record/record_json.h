#pragma once
// A record as one line of JSON, in ASCII (the --log file holds one such line per operation).

#include <string>
#include <string_view>

#include "record/job_record.h"

namespace eprom {

// The record's line, without the line end.
std::string record_json(const JobRecord& record);

// A line of JSON another part of the program writes to the log (a series' line for a part),
// with the run's id and who asked put first, as every record's line has them.
std::string with_invocation(const std::string& object_line, const Invocation& by);

// "read", "written", "not-written".
std::string_view image_use_name(ImageNote::Use use);

// `text` as UTF-8 for a JSON string: bytes that are not UTF-8 (a host's file name can hold
// any) are taken as Latin-1, so that the line always parses and nothing is dropped. The line's
// writer escapes every character outside ASCII, and every control character.
std::string utf8_text(std::string_view text);

// UTC, ISO 8601, to the millisecond: "2026-12-22T18:40:00.123Z".
std::string iso8601_utc(std::chrono::system_clock::time_point when);

}  // namespace eprom
