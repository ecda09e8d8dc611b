#pragma once
// A series of parts: `program --count N` (or --repeat, until the operator stops) programs part
// after part with the same image. Before each part after the first the operator is asked for
// it on standard error ("Insert part K of N, then press Enter (q to stop)", or "Insert part K,
// then ..." for --repeat) and one line is read from standard input: a line that is "q" stops
// the series, as the end of the input does; any other line goes on. Each part gets the whole
// command (the needs-erasing refusal, the skipping, the verify); its verdict is told as it
// ends, the series' totals at the end.
//
// The record: the operations of part K carry "part": K, and each part gets a line of its own
// ("operation": "part", its outcome good, refused or failed, its time; a refused part names
// the cells that need erasing as a "needs-erasing" diagnosis), the series one at its end
// ("operation": "series", the parts, good, refused and failed). With serials, a part's line
// has its "serial" (null when none was drawn for it) and "serial_outcome": "carried" (a good
// part), "spent" (drawn, and on no part: the part failed, or the run stopped before it was
// programmed) or "none"; the series' line has "next_serial" and "spent_serials", the ones
// this run spent on no part.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/jobs.h"
#include "host/options/options.h"
#include "host/shell/serial_numbers.h"
#include "host/wiring/bindings.h"

namespace eprom {

// The socket file of part `part` from a --socket name holding one %d (checked by the options).
std::string part_socket_name(const std::string& pattern, uint32_t part);

struct SeriesJob {
  const Options& options;  // as given: --socket holds the pattern
  const EpromType& type;
  const Image& image;
  ProgramChoices choices;
  // Tells a part's verdicts (or its records, with --json) as it ends.
  std::function<void(const JobResult&)> tell;
  // Prints a line of the record (--json).
  std::function<void(const std::string&)> print_line;
  // With --serial: the numbers the parts get, each written into its part's image.
  SerialNumbers* serials = nullptr;
  // Where a series stopped by a signal leaves what the stop message tells after it: the
  // serial the part under way spent, and the series' summary.
  std::vector<std::string>* stop_notes = nullptr;
};

// Runs the series on the card the bindings hold, part 1 already in its socket. Gives the
// series' totals as the result's report, and its status: 0 when every part asked for was
// programmed and good.
JobResult run_series(JobContext& ctx, Bindings& bindings, const SeriesJob& job);

}  // namespace eprom
