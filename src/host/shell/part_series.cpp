#include "host/shell/part_series.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "commands/verdict.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/wiring/distinct_files.h"
#include "platform/counted.h"
#include "platform/hex_text.h"
#include "record/record_json.h"
#include "record/record_lines.h"

namespace eprom {

namespace {

// Refused means a job that did not end well and found cells that need erasing; failed is whatever
// else did not end well.
enum class PartVerdict { kGood, kRefused, kFailed };

std::string_view verdict_name(PartVerdict verdict) {
  switch (verdict) {
    case PartVerdict::kGood: return "good";
    case PartVerdict::kRefused: return "refused";
    case PartVerdict::kFailed: return "failed";
  }
  return "failed";
}

// good, refused and failed add up to parts, as add() raises parts and exactly one of the others.
struct Totals {
  uint32_t parts = 0, good = 0, refused = 0, failed = 0;
  double seconds = 0;  // of the parts' jobs, the waits for the operator left out

  void add(PartVerdict verdict, double part_seconds) {
    ++parts;
    // The nested choice yields the counter itself, not a copy, so the increment lands in the
    // member.
    ++(verdict == PartVerdict::kGood ? good : verdict == PartVerdict::kRefused ? refused : failed);
    seconds += part_seconds;
  }
  // No parts is a real case: the first part's serial may not fit its image, and the series then
  // ends before add().
  double per_part() const { return parts == 0 ? 0 : seconds / parts; }
};

// One line from standard input, read a byte at a time so that nothing after it is taken from
// a script's input; none at its end.
std::optional<std::string> read_answer() {
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      StopSignals::check();
      continue;
    }
    // Input that ends without a newline still counts as an answer if it holds text; the next call
    // then finds nothing. A read error is treated like the end of input.
    if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    line += c;
  }
}

// Blanks around the letter and a carriage return are ignored: " q \r" stops the series, "quit"
// does not.
bool says_stop(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  const std::size_t from = line.find_first_not_of(" \t");
  return from != std::string::npos && (line.substr(from) == "q" || line.substr(from) == "Q");
}

// False when the operator stops the series.
bool operator_gives_part(uint32_t part, const std::optional<uint32_t>& asked) {
  std::fflush(stdout);  // the last part's verdict before the question, for a script that reads both
  std::fprintf(stderr, "Insert part %u%s, then press Enter (q to stop)\n", part,
               asked ? (" of " + std::to_string(*asked)).c_str() : "");
  std::fflush(stderr);
  const std::optional<std::string> answer = read_answer();
  // A bare Enter gives an empty answer and goes on; the end of input gives none and stops, so a
  // script that runs out of lines does not loop.
  return answer && !says_stop(*answer);
}

// A part's serial: none drawn for it (refused before any pulse), or the one drawn, which it
// carries once it is good; a part that is not good has spent its serial, and no part carries
// that one.
struct PartSerial {
  bool given = false;  // the series gives serials
  std::optional<uint64_t> drawn;
  bool carried = false;

  std::string_view outcome() const { return carried ? "carried" : drawn ? "spent" : "none"; }
};

std::string part_line(uint32_t sequence, uint32_t part, const std::string& type,
                      PartVerdict verdict, const PartSerial& serial, const JobResult& result,
                      const std::string& reason, std::chrono::system_clock::time_point started,
                      std::chrono::system_clock::time_point ended, double seconds) {
  PartLine line;
  line.sequence = sequence;
  line.part = part;
  line.type = type;
  line.started = iso8601_utc(started);
  line.ended = iso8601_utc(ended);
  line.outcome = verdict_name(verdict);
  line.seconds = seconds;
  line.serial_given = serial.given;
  line.serial = serial.drawn;
  line.serial_outcome = serial.outcome();
  line.reason = reason;
  line.needs_erasing = result.needs_erasing;
  return record_line(line);
}

// What the series has done so far, for its line in the record and its summary.
struct SeriesState {
  std::string type;
  std::optional<uint32_t> asked;
  Totals totals;
  bool stopped = false;
  std::string stopped_by;       // the signal that stopped it, if one did
  std::vector<uint64_t> spent;  // drawn, and on no part
};

std::string number_list(const std::vector<uint64_t>& numbers, const char* between) {
  std::string text;
  for (const uint64_t n : numbers) text += (text.empty() ? "" : between) + std::to_string(n);
  return text;
}

std::string series_line(uint32_t sequence, const SeriesState& state,
                        const std::optional<uint64_t>& next_serial) {
  const Totals& totals = state.totals;
  const bool all_good = totals.good == totals.parts && !state.stopped;
  SeriesLine line;
  line.sequence = sequence;
  line.type = state.type;
  line.outcome = all_good ? "good" : "failed";
  line.parts = totals.parts;
  line.good = totals.good;
  line.refused = totals.refused;
  line.failed = totals.failed;
  line.seconds_per_part = totals.per_part();
  line.asked = state.asked;
  line.next_serial = next_serial;
  if (next_serial) line.spent_serials = state.spent;
  line.stopped = state.stopped;
  return record_line(line);
}

std::string summary_text(const SeriesState& state, const std::optional<uint64_t>& next_serial) {
  const Totals& totals = state.totals;
  std::string text = "series of " + state.type + ": " + counted(totals.parts, "part") + ", " +
                     std::to_string(totals.good) + " good, " + std::to_string(totals.refused) +
                     " refused, " + std::to_string(totals.failed) + " failed, " +
                     duration(totals.per_part()) + " a part";
  if (!state.stopped_by.empty())
    text += "; stopped by " + state.stopped_by;
  else if (state.stopped && state.asked)
    text +=
        "; stopped after " + std::to_string(totals.parts) + " of " + std::to_string(*state.asked);
  else if (state.stopped)
    text += "; stopped by the operator";
  if (next_serial) text += "; next serial " + std::to_string(*next_serial);
  if (!state.spent.empty())
    text += std::string("; ") + (state.spent.size() == 1 ? "serial " : "serials ") +
            number_list(state.spent, ", ") + " spent on no part";
  return text;
}

// The series' line in the record and its summary, as it ends.
std::string end_series(Bindings& bindings, const SeriesJob& job, const SeriesState& state,
                       const std::optional<uint64_t>& next_serial) {
  const std::string line = series_line(bindings.take_sequence(), state, next_serial);
  bindings.write_log_line(line);
  if (job.options.job.json) job.print_line(line);
  return summary_text(state, next_serial);
}

// The part's serial as its verdict tells it, at the address as it was given (the image's,
// with --offset).
std::string serial_verdict(const PartSerial& serial, const SerialField& field, uint32_t offset,
                           uint64_t next) {
  if (serial.carried)
    return "serial " + std::to_string(*serial.drawn) + " at " +
           hex_number(offset + field.address, 4) + ", " + std::to_string(field.length) + " bytes " +
           std::string(coding_name(field.coding));
  if (serial.drawn)
    return "serial " + std::to_string(*serial.drawn) +
           " is spent and not on the part: no part gets it";
  return "serial " + std::to_string(next) + " not given: it goes to the next part";
}

}  // namespace

// Only the first "%d" is replaced: "sock%d.bin" gives "sock3.bin" for part 3. A pattern without it
// names the same file for each part.
std::string part_socket_name(const std::string& pattern, uint32_t part) {
  std::string name = pattern;
  if (const std::size_t at = name.find("%d"); at != std::string::npos)
    name.replace(at, 2, std::to_string(part));
  return name;
}

namespace {

// One part: its serial drawn as its first pulse nears, and drawn again where another station
// took the number first (the part is then planned again with the file's next one).
JobResult program_part(JobContext& ctx, const SeriesJob& job, uint32_t part, PartSerial& serial) {
  ProgramChoices choices = job.choices;
  if (job.serials == nullptr) return job_program(ctx, job.type, job.image, choices);
  for (;;) {
    std::string why;
    const std::optional<uint64_t> number = job.serials->next(why);
    std::optional<Image> stamped;
    if (number) stamped = job.serials->stamped(job.image, *number, why);
    if (!stamped) {
      JobResult refused;
      refused.errors.push_back(why + "; nothing pulsed");
      refused.status = kStatusNotDone;
      return refused;
    }
    bool moved_on = false;
    choices.before_first_pulse = [&job, &serial, &moved_on, part, n = *number] {
      const SerialDraw d = job.serials->draw(n, part);
      if (d.outcome == SerialDraw::Outcome::kTaken || d.outcome == SerialDraw::Outcome::kSpent)
        serial.drawn = n;
      if (d.outcome == SerialDraw::Outcome::kMovedOn) {
        moved_on = true;
        return "serial " + std::to_string(n) + " was drawn by another station";
      }
      return d.why;
    };
    JobResult result = job_program(ctx, job.type, *stamped, choices);
    if (!moved_on) return result;
  }
}

}  // namespace

JobResult run_series(JobContext& ctx, Bindings& bindings, const SeriesJob& job) {
  JobResult series;
  SeriesState state;
  state.type = type_name(job.type);
  // --serial alone programs one part.
  state.asked = job.options.job.repeat ? std::nullopt
                                       : std::optional<uint32_t>(job.options.job.count.value_or(1));
  const std::optional<uint32_t>& asked = state.asked;
  if (job.serials != nullptr) {
    const Invocation& by = bindings.recorder().invocation();
    job.serials->set_drawer({by.station, by.run});
  }
  const auto known_next = [&job]() -> std::optional<uint64_t> {
    if (job.serials == nullptr) return std::nullopt;
    return job.serials->last_known_next();
  };
  uint32_t part = 1;
  PartSerial serial{job.serials != nullptr, std::nullopt, false};
  auto started = std::chrono::system_clock::now();
  auto steady_start = std::chrono::steady_clock::now();
  try {
    for (; !asked || part <= *asked; ++part) {
      serial = PartSerial{job.serials != nullptr, std::nullopt, false};
      if (part > 1) {
        if (!operator_gives_part(part, asked)) {
          // With --repeat the operator's stop is the series' end.
          state.stopped = asked.has_value();
          break;
        }
        std::optional<std::string> socket;
        if (job.options.socket) socket = part_socket_name(*job.options.socket, part);
        std::string why;
        try {
          Options part_options = job.options;
          part_options.socket = socket;
          refuse_shared_files(part_options);
          why = bindings.card().next_part(socket);
        } catch (const StartError& e) {
          why = e.what();
        }
        if (!why.empty()) {
          series.errors.push_back("part " + std::to_string(part) + ": " + why);
          series.status = kStatusNotDone;
          state.stopped = true;
          break;
        }
      }
      bindings.set_part(part);
      started = std::chrono::system_clock::now();
      steady_start = std::chrono::steady_clock::now();
      JobResult result = program_part(ctx, job, part, serial);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - steady_start).count();
      // A part whose socket file could not be written is lost: the series ends with it.
      const std::vector<std::string> lost = bindings.card().take_write_back_failures();
      result.errors.insert(result.errors.end(), lost.begin(), lost.end());
      if (!lost.empty()) result.status = kStatusNotDone;
      const PartVerdict verdict = result.status == kStatusGood ? PartVerdict::kGood
                                  : result.needs_erasing != 0  ? PartVerdict::kRefused
                                                               : PartVerdict::kFailed;
      state.totals.add(verdict, seconds);
      serial.carried = serial.drawn && verdict == PartVerdict::kGood;
      if (serial.drawn && !serial.carried) state.spent.push_back(*serial.drawn);
      if (serial.given)
        result.report.push_back(serial_verdict(serial, job.serials->field(), job.options.job.offset,
                                               job.serials->last_known_next()));
      const std::string reason = result.errors.empty() ? std::string() : result.errors.front();
      const std::string which = "part " + std::to_string(part) + ": ";
      for (std::string& line : result.report) line.insert(0, which);
      for (std::string& line : result.errors) line.insert(0, which);
      job.tell(result);
      bindings.set_part(std::nullopt);
      const std::string line =
          part_line(bindings.take_sequence(), part, state.type, verdict, serial, result, reason,
                    started, std::chrono::system_clock::now(), seconds);
      bindings.write_log_line(line);
      if (job.options.job.json) job.print_line(line);
      serial = PartSerial{};  // told: a stop from here on is not this part's
      if (result.status > series.status) series.status = result.status;
      if (result.status == kStatusNotDone) {
        state.stopped = true;
        break;
      }
    }
  } catch (const Interrupted& stop) {
    // The part under way, if it has drawn its serial, has spent it: its line and the series'
    // go on record, and the stop message names the serial.
    state.stopped = true;
    state.stopped_by =
        "signal " + std::to_string(stop.signal) + " (" + strsignal(stop.signal) + ")";
    if (serial.drawn) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - steady_start).count();
      state.spent.push_back(*serial.drawn);
      state.totals.add(PartVerdict::kFailed, seconds);
      bindings.set_part(std::nullopt);
      bindings.write_log_line(part_line(bindings.take_sequence(), part, state.type,
                                        PartVerdict::kFailed, serial, JobResult{},
                                        "stopped by signal " + std::to_string(stop.signal), started,
                                        std::chrono::system_clock::now(), seconds));
      if (job.stop_notes != nullptr)
        job.stop_notes->push_back("serial " + std::to_string(*serial.drawn) +
                                  " was spent by part " + std::to_string(part) +
                                  ", stopped before it was programmed");
    }
    const std::string summary = end_series(bindings, job, state, known_next());
    if (job.stop_notes != nullptr) job.stop_notes->push_back(summary);
    throw;
  }
  if (state.stopped && series.status == kStatusGood) series.status = kStatusPartFailed;
  std::optional<uint64_t> next_serial = known_next();
  if (job.serials != nullptr) {
    std::string why;
    if (const std::optional<uint64_t> now = job.serials->next(why)) next_serial = now;
  }
  series.report.push_back(end_series(bindings, job, state, next_serial));
  return series;
}

}  // namespace eprom
