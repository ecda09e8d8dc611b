/*
 * Programs one part after another with the same image and reports on each. For every part after
 * the first, run_series asks the operator and binds the next part; it then stamps a serial where
 * the job has them, runs job_program, turns the result into a verdict and passes it to job.tell
 * and the log. Totals collects the counts for the closing log line and the summary. A refused or
 * failed part does not in itself end the series, but the status kStatusNotDone does.
 */
#include "host/shell/part_series.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "commands/verdict.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/wiring/distinct_files.h"
#include "platform/hex_text.h"
#include "record/record_json.h"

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

// A part's serial: the one it carries, or null where it was refused before any pulse.
struct PartSerial {
  bool given = false;  // the series gives serials
  std::optional<uint64_t> carried;
};

// Builds one JSON object by hand: text goes through json_string for its quotes and escapes, while
// numbers are put in as they are.
std::string part_line(uint32_t sequence, uint32_t part, const std::string& type,
                      PartVerdict verdict, const PartSerial& serial, const JobResult& result,
                      const std::string& reason, std::chrono::system_clock::time_point started,
                      std::chrono::system_clock::time_point ended, double seconds) {
  std::string line = "{\"sequence\":" + std::to_string(sequence) +
                     ",\"part\":" + std::to_string(part) +
                     ",\"operation\":\"part\",\"type\":" + json_string(type) +
                     ",\"started\":" + json_string(iso8601_utc(started)) +
                     ",\"ended\":" + json_string(iso8601_utc(ended)) +
                     ",\"outcome\":" + json_string(verdict_name(verdict)) +
                     ",\"seconds\":" + std::to_string(seconds);
  // Without serials the key is left out; with them, null says that this part did not use one up.
  if (serial.given)
    line += ",\"serial\":" + (serial.carried ? std::to_string(*serial.carried) : "null");
  if (!reason.empty()) line += ",\"reason\":" + json_string(reason);
  line += ",\"diagnoses\":[";
  if (result.needs_erasing != 0)
    line += "{\"kind\":\"needs-erasing\",\"count\":" + std::to_string(result.needs_erasing) + "}";
  return line + "]}";
}

std::string series_line(uint32_t sequence, const std::string& type, const Totals& totals,
                        const std::optional<uint32_t>& asked, bool stopped,
                        const SerialNumbers* serials) {
  // A series cut short is not good even if its parts all were: two good parts out of five asked
  // give "failed".
  const bool all_good = totals.good == totals.parts && !stopped;
  std::string line = "{\"sequence\":" + std::to_string(sequence) +
                     ",\"operation\":\"series\",\"type\":" + json_string(type) +
                     ",\"outcome\":" + json_string(all_good ? "good" : "failed") +
                     ",\"parts\":" + std::to_string(totals.parts) +
                     ",\"good\":" + std::to_string(totals.good) +
                     ",\"refused\":" + std::to_string(totals.refused) +
                     ",\"failed\":" + std::to_string(totals.failed) +
                     ",\"seconds_per_part\":" + std::to_string(totals.per_part());
  if (asked) line += ",\"asked\":" + std::to_string(*asked);
  if (serials != nullptr) line += ",\"next_serial\":" + std::to_string(serials->next());
  return line + ",\"stopped\":" + (stopped ? "true" : "false") + "}";
}

std::string summary_text(const std::string& type, const Totals& totals,
                         const std::optional<uint32_t>& asked, bool stopped,
                         const SerialNumbers* serials) {
  std::string text = "series of " + type + ": " + std::to_string(totals.parts) +
                     (totals.parts == 1 ? " part" : " parts") + ", " + std::to_string(totals.good) +
                     " good, " + std::to_string(totals.refused) + " refused, " +
                     std::to_string(totals.failed) + " failed, " + duration(totals.per_part()) +
                     " a part";
  if (stopped && asked)
    text += "; stopped after " + std::to_string(totals.parts) + " of " + std::to_string(*asked);
  else if (stopped)
    text += "; stopped by the operator";
  if (serials != nullptr) text += "; next serial " + std::to_string(serials->next());
  return text;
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

// The result holds what concerns the series as a whole: the summary, and in errors the reasons a
// part could not be started. What a part's own job reports goes out through job.tell and is not
// repeated here.
JobResult run_series(JobContext& ctx, Bindings& bindings, const SeriesJob& job) {
  JobResult series;
  // --serial alone programs one part.
  const std::optional<uint32_t> asked =
      job.options.job.repeat ? std::nullopt
                             : std::optional<uint32_t>(job.options.job.count.value_or(1));
  const std::string type = type_name(job.type);
  Totals totals;
  bool stopped = false;
  // With no number asked for, only a break ends the loop. Part 1 skips the question and the
  // rebinding and uses the card as bindings already holds it.
  for (uint32_t part = 1; !asked || part <= *asked; ++part) {
    if (part > 1) {
      if (!operator_gives_part(part, asked)) {
        // With --repeat the operator's stop is the series' end.
        stopped = asked.has_value();
        break;
      }
      std::optional<std::string> socket;
      if (job.options.socket) socket = part_socket_name(*job.options.socket, part);
      std::string why;
      try {
        // The check runs on a copy that names this part's actual socket file, since a pattern may
        // meet another of the command's files at one part number only. A StartError thrown here
        // ends the series in the same way as a reason returned by next_part.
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
        stopped = true;
        break;
      }
    }
    // The part's serial goes into its image; it is spent only once a pulse may carry it.
    ProgramChoices choices = job.choices;
    std::optional<Image> stamped;
    // carried stays empty until the number is spent, which is how the report and the log tell a
    // used serial from an unused one.
    PartSerial serial{job.serials != nullptr, std::nullopt};
    if (job.serials != nullptr) {
      std::string why;
      stamped = job.serials->stamped(job.image, why);
      if (!stamped) {
        series.errors.push_back("part " + std::to_string(part) + ": " + why + "; nothing pulsed");
        series.status = kStatusNotDone;
        stopped = true;
        break;
      }
      // The number is read before spend() moves on to the next. If spend() gives a reason, carried
      // stays empty and the reason goes back to the job. serial is captured by reference, which
      // holds because the job runs within this pass of the loop.
      choices.before_first_pulse = [serials = job.serials, &serial] {
        const uint64_t number = serials->next();
        std::string why = serials->spend();
        if (why.empty()) serial.carried = number;
        return why;
      };
    }
    bindings.set_part(part);
    const auto started = std::chrono::system_clock::now();
    // The wall clock gives the logged times, but it may be set during a job, so the duration comes
    // from the steady clock.
    const auto steady_start = std::chrono::steady_clock::now();
    JobResult result = job_program(ctx, job.type, stamped ? *stamped : job.image, choices);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - steady_start).count();
    // A part whose socket file could not be written is lost: the series ends with it.
    const std::vector<std::string> lost = bindings.card().take_write_back_failures();
    result.errors.insert(result.errors.end(), lost.begin(), lost.end());
    // This must come before the verdict: a part that programmed well but whose socket file was
    // lost then counts as failed, not good.
    if (!lost.empty()) result.status = kStatusNotDone;
    const PartVerdict verdict = result.status == kStatusGood ? PartVerdict::kGood
                                : result.needs_erasing != 0  ? PartVerdict::kRefused
                                                             : PartVerdict::kFailed;
    totals.add(verdict, seconds);
    if (serial.given) {
      const SerialField& field = job.serials->field();
      // A used serial is reported with its place, such as "serial 41 at 0x07F8, 4 bytes" and the
      // coding. An unused one is still next() and is stamped into the following part.
      result.report.push_back(serial.carried ? "serial " + std::to_string(*serial.carried) +
                                                   " at " + hex_number(field.address, 4) + ", " +
                                                   std::to_string(field.length) + " bytes " +
                                                   std::string(coding_name(field.coding))
                                             : "serial " + std::to_string(job.serials->next()) +
                                                   " not given: it goes to the next part");
    }
    // Taken before the prefixes go on: the log line has its own part number, so its reason stays
    // free of "part 3: ".
    const std::string reason = result.errors.empty() ? std::string() : result.errors.front();
    const std::string which = "part " + std::to_string(part) + ": ";
    for (std::string& line : result.report) line.insert(0, which);
    for (std::string& line : result.errors) line.insert(0, which);
    job.tell(result);
    // Clears the number set before the job, so that it covers the job and its telling but not the
    // series' closing line.
    bindings.set_part(std::nullopt);
    const std::string line =
        part_line(bindings.take_sequence(), part, type, verdict, serial, result, reason, started,
                  std::chrono::system_clock::now(), seconds);
    bindings.write_log_line(line);
    if (job.options.job.json) job.print_line(line);
    // Keeps the highest status so far, so a good part after a failed one does not hide the
    // failure.
    if (result.status > series.status) series.status = result.status;
    if (result.status == kStatusNotDone) {
      stopped = true;
      break;
    }
  }
  // Stopping at part 3 of 5 after two good parts must not look like success. A stop under --repeat
  // leaves stopped false and keeps the good status.
  if (stopped && series.status == kStatusGood) series.status = kStatusPartFailed;
  // Every way out of the loop leads here, so a series that breaks off also gets its closing line
  // and summary.
  const std::string line =
      series_line(bindings.take_sequence(), type, totals, asked, stopped, job.serials);
  bindings.write_log_line(line);
  if (job.options.job.json) job.print_line(line);
  series.report.push_back(summary_text(type, totals, asked, stopped, job.serials));
  return series;
}

}  // namespace eprom
