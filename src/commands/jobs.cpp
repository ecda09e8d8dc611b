#include "commands/jobs.h"

#include <algorithm>

#include "commands/image_sums.h"
#include "commands/program_plan.h"
#include "commands/repeat_reads.h"
#include "commands/unstable_verdict.h"
#include "commands/verdict.h"
#include "common/operation.h"
#include "common/type_choice.h"
#include "device/card_control.h"
#include "device/fixture.h"
#include "device/passes.h"
#include "device/programming.h"
#include "files/checksum.h"
#include "hardcopy/listing.h"
#include "platform/counted.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

void set_bufsize(Program& prog, uint32_t bytes) {
  prog.P.BUFSIZE = static_cast<uint16_t>(bytes);  // 65,536 is held as 0
}

// One pass over the part in the socket, recorded as the menu's dispatch records `operation`:
// the card's reset that the install prompt makes, then the pass, which goes on at every
// mismatch so that each differing cell is seen.
// A pass over a range that starts above 0 goes on from the range's first address, put out
// after the reset as the programming pass puts out its START_ADDR; the buffer's first byte is
// that address's.
using Pass = PassOutcome (*)(Program&);

PassOutcome begin_pass(JobContext& ctx, Operation operation, Pass pass, std::size_t step,
                       uint32_t first_address = 0) {
  if (ctx.progress != nullptr) ctx.progress->step(step);
  ctx.prog.P.at_mismatch = AtMismatch::kGoOn;
  ctx.records.operation_begins(operation);
  INIT_ROM(ctx.prog);
  if (first_address != 0) {
    ctx.prog.P.ADDR_CNT = static_cast<uint16_t>(first_address);
    DMP_ADDR(ctx.prog);
  }
  return pass(ctx.prog);
}

// A pass as a step of a command: how it ended, and what the record makes of it.
struct PassRun {
  PassOutcome outcome;
  JobRecord record;
};

PassRun run_pass(JobContext& ctx, Operation operation, Pass pass, std::size_t step,
                 uint32_t first_address = 0) {
  PassRun run;
  run.outcome = begin_pass(ctx, operation, pass, step, first_address);
  run.record = ctx.records.ends();
  return run;
}

// The listing leaves its end where the menu's sequence looks for it.
PassOutcome listing(Program& prog) {
  listing_pass(prog);
  return prog.P.outcome;
}

std::string what_was_done(const char* verb, const EpromType& type, const JobRecord& record,
                          bool with_crc) {
  std::string text =
      std::string(verb) + " " + type_name(type) + ": " + range_text(record.start, record.count);
  if (with_crc) text += ", CRC-32 " + hex_digits(record.crc32, 8);
  return text + ", " + duration(record.wall_seconds);
}

// A read's verdict: a bare "ok" only where the record knows nothing more of the part.
std::string read_verdict(const EpromType& type, const JobRecord& record, const char* why) {
  std::string text = what_was_done("read", type, record, true);
  const std::vector<std::string> notes = read_notes(record, type);
  if (notes.empty()) text += ": ok";
  if (why != nullptr) text += std::string("\n") + why;
  for (const std::string& note : notes) text += "\n" + note;
  return text;
}

// The differing cells of a verify or blank check as a line of standard error, with what the
// record's diagnoses make of them.
void report_mismatch(JobResult& result, const std::string& head, const PassOutcome& outcome,
                     const JobRecord& record, const char* expected_name) {
  std::string text = head + mismatch_text(outcome, expected_name);
  for (const std::string& d : diagnosis_text(record)) text += "\n" + d;
  result.errors.push_back(text);
  result.status = kStatusPartFailed;
}

// A pass's end that is not a mismatch or a programming failure; false when it went well. A
// character the printer refused where the listing does not look (a heading, the character
// column) is lost all the same: the record saw it.
bool report_fault(JobResult& result, const std::string& head, const PassOutcome& ended,
                  const JobRecord& record) {
  Outcome outcome = ended.outcome;
  if (outcome == Outcome::kOk && record.printer) outcome = Outcome::kPrinterNotOnLine;
  switch (outcome) {
    case Outcome::kOk: return false;
    case Outcome::kPrinterNotOnLine:
      result.errors.push_back(head + "printer not on line" +
                              (record.printer && !record.printer->reason.empty()
                                   ? ": " + record.printer->reason
                                   : std::string()));
      break;
    default: result.errors.push_back(head + std::string(outcome_name(outcome))); break;
  }
  result.status = kStatusPartFailed;
  return true;
}

PartRange whole(const EpromType& type) { return {0, type.size}; }

// The steps as the progress display weighs them: a read, verify, blank check or listing waits
// to settle before each byte; a programmed byte takes at least its first pulse.
ProgressStep reading_step(const char* what, const char* past, PartRange range) {
  return {what, past, range.start, range.count, kSettleCount, false};
}

ProgressStep programming_step(const Program& prog, uint32_t first, uint32_t bytes) {
  const uint32_t pulse = prog.P.ALG_TYPE == kStandard ? kStandardPulse : kIntelligentBase << 1;
  return {"programming", "programmed", first, bytes, pulse + kSettleCount, true};
}

void plan_progress(JobContext& ctx, const std::vector<ProgressStep>& steps) {
  if (ctx.progress != nullptr) ctx.progress->plan(steps);
}

PassRun read_part(JobContext& ctx, PartRange range, std::size_t step) {
  set_bufsize(ctx.prog, range.count);
  return run_pass(ctx, Operation::kEpromToBuf, read_pass, step, range.start);
}

// The menu's verify of `expected` (indexed by the part's addresses) over the range.
PassRun verify_part(JobContext& ctx, const std::vector<uint8_t>& expected, PartRange range,
                    std::size_t step) {
  std::copy_n(expected.begin() + range.start, range.count, ctx.prog.BUFFER.begin());
  set_bufsize(ctx.prog, range.count);
  return run_pass(ctx, Operation::kVerify, verify_pass, step, range.start);
}

// The command's last step has ended as `last` says.
void finish(JobContext& ctx, Outcome last) {
  if (ctx.progress != nullptr) ctx.progress->finished(last);
}

}  // namespace

JobResult job_read(JobContext& ctx, const EpromType& type, std::optional<PartRange> range) {
  JobResult result;
  choose_type(ctx.prog, type);
  const PartRange cells = range.value_or(whole(type));
  plan_progress(ctx, {reading_step("reading", "read", cells)});
  const auto [outcome, record] = read_part(ctx, cells, 0);
  result.records.push_back(record);
  finish(ctx, outcome.outcome);
  if (report_fault(result, "read " + type_name(type) + ": ", outcome, record)) return result;
  result.part.assign(ctx.prog.BUFFER.begin(), ctx.prog.BUFFER.begin() + cells.count);
  // What the notes make of a whole part (blank, halves that repeat) a part of it cannot tell.
  result.report.push_back(range ? what_was_done("read", type, record, true) + ": ok"
                                : read_verdict(type, record, nullptr));
  return result;
}

namespace {

std::vector<UnstableMark> unstable_marks(const std::vector<UnstableCell>& cells) {
  std::vector<UnstableMark> marks;
  marks.reserve(cells.size());
  for (const UnstableCell& cell : cells) {
    UnstableMark mark{cell.address, {}, cell.moved};
    for (const SeenValue& seen : cell.seen) mark.seen.push_back(seen.value);
    marks.push_back(std::move(mark));
  }
  return marks;
}

}  // namespace

JobResult job_repeat_read(JobContext& ctx, const EpromType& type, uint32_t reads, bool vote) {
  JobResult result;
  Program& prog = ctx.prog;
  choose_type(prog, type);
  const std::string head = "read " + type_name(type) + ": ";
  ReadTally tally;
  ReadComparison comparison;
  PassOutcome outcome;
  JobRecord record;
  plan_progress(ctx,
                std::vector<ProgressStep>(reads, reading_step("reading", "read", whole(type))));
  for (uint32_t n = 0; n < reads; ++n) {
    set_bufsize(prog, type.size);
    outcome = begin_pass(ctx, Operation::kEpromToBuf, read_pass, n);
    tally.add(std::span<const uint8_t>(prog.BUFFER.data(), type.size));
    // The last read's record carries the comparison, so it is made before that step ends.
    if (n + 1 == reads && outcome.outcome == Outcome::kOk) {
      comparison = tally.result();
      ctx.records.note_unstable(reads, unstable_marks(comparison.unstable));
    }
    record = ctx.records.ends();
    result.records.push_back(record);
    if (outcome.outcome != Outcome::kOk || record.printer) break;
  }
  finish(ctx, outcome.outcome);
  if (report_fault(result, head, outcome, record)) return result;
  const std::string times = std::to_string(reads) + " reads";
  if (comparison.unstable.empty()) {
    // Every read gave what the last one left in the buffer.
    result.part.assign(prog.BUFFER.begin(), prog.BUFFER.begin() + type.size);
    result.report.push_back(read_verdict(type, record, (times + " alike").c_str()));
    return result;
  }
  result.status = kStatusPartFailed;
  result.errors.push_back(unstable_verdict(head, comparison.unstable, reads));
  if (!vote) {
    result.errors.push_back(head + "nothing written (--vote writes the bits most reads gave)");
    return result;
  }
  const bool tied = std::any_of(comparison.unstable.begin(), comparison.unstable.end(),
                                [](const UnstableCell& c) { return c.tied != 0; });
  result.part = std::move(comparison.vote);
  result.report.push_back(head + "the image holds each bit as most of the " + times + " gave it" +
                          (tied ? " (a tie gives 0)" : ""));
  return result;
}

namespace {

// The verify pass's end, over the whole image or a range: the cells that differ, a fault, or ok.
void verdict_of_verify(JobResult& result, JobContext& ctx, const EpromType& type,
                       const Image& image, const PassRun& verify) {
  const auto& [outcome, record] = verify;
  result.records.push_back(record);
  finish(ctx, outcome.outcome);
  const std::string head = "verify " + type_name(type) + " with " + image.source + ": ";
  if (outcome.outcome == Outcome::kMismatch) {
    report_mismatch(result, head, outcome, record, "image");
    return;
  }
  if (report_fault(result, head, outcome, record)) return;
  result.report.push_back(what_was_done("verify", type, record, true) + ": ok");
}

// verify over a range: the image's cells in it are compared, and those it leaves out with
// what the part holds there, read first over the same range.
JobResult verify_range(JobContext& ctx, const EpromType& type, const Image& image,
                       PartRange range) {
  JobResult result;
  Program& prog = ctx.prog;
  std::vector<uint8_t> expected = image.bytes;
  expected.resize(type.size, 0xFF);
  bool read_first = false;
  for (uint32_t a = range.start; a < range.start + range.count; ++a)
    read_first = read_first || a >= image.present.size() || !image.present[a];
  std::vector<ProgressStep> steps;
  if (read_first) steps.push_back(reading_step("reading", "read", range));
  steps.push_back(reading_step("verifying", "verified", range));
  plan_progress(ctx, steps);
  if (read_first) {
    const auto [outcome, read] = read_part(ctx, range, 0);
    result.records.push_back(read);
    if (report_fault(result, "verify " + type_name(type) + ": ", outcome, read)) return result;
    result.report.push_back(what_was_done("read", type, read, true) +
                            ": ok\nfor the cells the image leaves out");
    for (uint32_t i = 0; i < range.count; ++i) {
      const uint32_t a = range.start + i;
      if (a >= image.present.size() || !image.present[a]) expected[a] = prog.BUFFER[i];
    }
  }
  verdict_of_verify(result, ctx, type, image, verify_part(ctx, expected, range, steps.size() - 1));
  return result;
}

}  // namespace

JobResult job_verify(JobContext& ctx, const EpromType& type, const Image& image,
                     std::optional<PartRange> range) {
  JobResult result;
  Program& prog = ctx.prog;
  choose_type(prog, type);
  if (range) return verify_range(ctx, type, image, *range);
  const uint32_t end = image.end();
  std::vector<uint8_t> expected = image.bytes;
  const bool read_first = !image.whole_from_zero();
  std::vector<ProgressStep> steps;
  if (read_first) steps.push_back(reading_step("reading", "read", whole(type)));
  steps.push_back(reading_step("verifying", "verified", {0, end}));
  plan_progress(ctx, steps);
  if (read_first) {
    // Cells the image leaves out are compared with what the part holds there: the verify
    // pass always starts at address 0.
    const auto [outcome, read] = read_part(ctx, whole(type), 0);
    result.records.push_back(read);
    if (report_fault(result, "verify " + type_name(type) + ": ", outcome, read)) return result;
    result.report.push_back(read_verdict(type, read, "for the cells the image leaves out"));
    for (uint32_t a = 0; a < end; ++a)
      if (!image.present[a]) expected[a] = prog.BUFFER[a];
  }
  verdict_of_verify(result, ctx, type, image,
                    verify_part(ctx, expected, {0, end}, steps.size() - 1));
  return result;
}

JobResult job_blank(JobContext& ctx, const EpromType& type, std::optional<PartRange> range) {
  JobResult result;
  Program& prog = ctx.prog;
  choose_type(prog, type);
  const PartRange cells = range.value_or(whole(type));
  set_bufsize(prog, cells.count);
  plan_progress(ctx, {reading_step("blank check", "checked", cells)});
  const auto [outcome, record] = run_pass(ctx, Operation::kBlkTest, blank_pass, 0, cells.start);
  result.records.push_back(record);
  finish(ctx, outcome.outcome);
  const std::string head = "blank " + type_name(type) + ": ";
  if (outcome.outcome == Outcome::kMismatch) {
    report_mismatch(result, head + "not blank: ", outcome, record, "blank");
    return result;
  }
  if (report_fault(result, head, outcome, record)) return result;
  result.report.push_back(what_was_done("blank", type, record, false) + ": ok");
  return result;
}

JobResult job_list(JobContext& ctx, const EpromType& type, std::optional<PartRange> range) {
  JobResult result;
  choose_type(ctx.prog, type);
  const PartRange cells = range.value_or(whole(type));
  set_bufsize(ctx.prog, cells.count);
  plan_progress(ctx, {reading_step("listing", "listed", cells)});
  const auto [outcome, record] = run_pass(ctx, Operation::kHardCopy, listing, 0, cells.start);
  result.records.push_back(record);
  finish(ctx, outcome.outcome);
  if (report_fault(result, "list " + type_name(type) + ": ", outcome, record)) return result;
  result.report.push_back(what_was_done("list", type, record, false) + ", to the printer: ok");
  return result;
}

JobResult job_checksum(JobContext& ctx, const Image& image) {
  JobResult result;
  const uint32_t size = image.end();
  Program& prog = ctx.prog;
  std::copy_n(image.bytes.begin(), size, prog.BUFFER.begin());
  set_bufsize(prog, size);
  // The menu's c without its question: the buffer keeps its last byte.
  plan_progress(ctx, {{"checksum", "summed", 0, 0, 0, false}});
  if (ctx.progress != nullptr) ctx.progress->step(0);
  ctx.records.operation_begins(Operation::kChkSum);
  sum_block(prog);
  const JobRecord record = ctx.records.ends();
  result.records.push_back(record);
  finish(ctx, Outcome::kOk);
  // The byte the menu shows is the one the sum leaves in ADDR_CNT; the CRC-32 and the sum
  // cover the image's data, not the buffer's BUFSIZE bytes from 0 that the record's do.
  const ImageSums sums = image_sums(image, static_cast<uint8_t>(prog.P.ADDR_CNT & 0xFF));
  result.report.push_back(image_sums_text(image, sums));
  result.json.push_back(image_sums_json(image, sums));
  return result;
}

namespace {

// program -t MC68701: the fixture takes the buffer as it is; its instructions wait for the
// person.
JobResult program_fixture(JobContext& ctx, const Image& image) {
  JobResult result;
  Program& prog = ctx.prog;
  const uint32_t bytes = std::max<uint32_t>(image.end(), 1);
  std::copy_n(image.bytes.begin(), bytes, prog.BUFFER.begin());
  set_bufsize(prog, bytes);
  plan_progress(ctx, {reading_step("to the fixture", "sent", {0, bytes})});
  if (ctx.progress != nullptr) ctx.progress->step(0);
  ctx.records.operation_begins(Operation::kBurnBufEprom);
  // The fixture's own run tells its outcome by its lights; the program only sends the buffer.
  program_mc68701(prog);
  const JobRecord record = ctx.records.ends();
  result.records.push_back(record);
  finish(ctx, Outcome::kOk);
  if (report_fault(result, "program MC68701: ", PassOutcome{}, record)) return result;
  result.report.push_back("program MC68701: " + range_text(0, bytes) +
                          " to the fixture\nits lights tell the outcome");
  return result;
}

std::string needs_erasing_text(const ProgramPlan& plan) {
  std::string text = "needs erasing: " + counted(plan.needs_erasing, "cell") + ", first " +
                     hex_number(plan.first_to_erase, 4) +
                     "; nothing pulsed\nthe image needs a 1 where the part holds 0, which no pulse "
                     "makes";
  if (plan.erase_bit >= 0 && plan.needs_erasing > 1)
    text += "\nall in data bit D" + std::to_string(plan.erase_bit) +
            ": check that contact before erasing";
  return text;
}

std::string failure_text(const ProgramFailure& failure) {
  return "programming failed at " + hex_number(failure.address, 4) + " after " +
         std::to_string(kMaxAttempts) + " pulses\nwanted " + hex_digits(failure.wanted, 2) +
         ", read back " + hex_digits(failure.read_back, 2) +
         "; the cells after it are not programmed\nreplace the part";
}

std::string image_text(const Image& image) {
  const uint32_t span = image.end() - image.first();
  std::string text = "image " + range_text(image.first(), span);
  if (image.cells() != span) text += " (" + std::to_string(image.cells()) + " with data)";
  return text;
}

// What the programming runs did: the algorithm, the bytes pulsed and left alone, the pulses
// the bytes took and the card's pulse time (the counts are the record's, in --json).
std::string programmed_text(const Program& prog, const Image& image, const ProgramPlan& plan,
                            const PulseSummary& pulses, double seconds) {
  std::string text = image_text(image) + ": ok\n" +
                     (prog.P.ALG_TYPE == kIntelligent ? "Intelligent, " : "Standard, ") +
                     std::to_string(plan.pulsed_bytes) + " pulsed in " +
                     counted(plan.runs.size(), "run");
  if (plan.held != 0) text += ", " + std::to_string(plan.held) + " held already";
  return text + ", " + duration(seconds) + "\npulse time " + card_time(pulses.counts) + "; " +
         pulse_text(pulses);
}

}  // namespace

JobResult job_program(JobContext& ctx, const EpromType& type, const Image& image,
                      const ProgramChoices& choices) {
  Program& prog = ctx.prog;
  choose_type(prog, type);
  prog.P.ALG_TYPE = choices.standard_algorithm ? kStandard : kIntelligent;
  if (type.rom_size == kSizeMc68701) return program_fixture(ctx, image);

  JobResult result;
  const std::string head = "program " + type_name(type) + ": ";
  const uint32_t end = image.end();
  // The first read decides what needs doing; the verify covers the image's range.
  std::vector<ProgressStep> steps{reading_step("reading", "read", whole(type)),
                                  programming_step(prog, image.first(), image.cells())};
  const ProgressStep verify_step = reading_step("verifying", "verified", {0, end});
  if (choices.verify) steps.push_back(verify_step);
  plan_progress(ctx, steps);
  const auto [read_outcome, read] = read_part(ctx, whole(type), 0);
  result.records.push_back(read);
  if (report_fault(result, head, read_outcome, read)) return result;
  result.report.push_back(read_verdict(type, read, nullptr));
  const std::vector<uint8_t> part(prog.BUFFER.begin(), prog.BUFFER.begin() + type.size);
  const ProgramPlan plan = plan_programming(image, part, choices.all);
  if (plan.needs_erasing != 0) {
    finish(ctx, read_outcome.outcome);
    result.errors.push_back(head + needs_erasing_text(plan));
    result.status = kStatusPartFailed;
    result.needs_erasing = plan.needs_erasing;
    return result;
  }
  if (choices.before_first_pulse)
    if (const std::string why = choices.before_first_pulse(); !why.empty()) {
      finish(ctx, read_outcome.outcome);
      result.errors.push_back(head + why + "; nothing pulsed");
      result.status = kStatusNotDone;
      return result;
    }
  steps.resize(1);
  if (plan.runs.empty()) {
    // The read has compared every cell of the image: there is nothing to pulse or verify.
    plan_progress(ctx, steps);
    finish(ctx, read_outcome.outcome);
    result.report.push_back(head + "the part holds the image already: nothing pulsed\n" +
                            image_text(image) + ": ok");
    return result;
  }

  for (const ProgramRun& run : plan.runs)
    steps.push_back(programming_step(prog, run.start, run.length));
  if (choices.verify) steps.push_back(verify_step);
  plan_progress(ctx, steps);
  PulseSummary pulses;
  double seconds = 0;
  std::size_t step = 1;
  // One map for all the runs, with the cells left alone as the part held them already.
  std::vector<std::pair<uint32_t, uint32_t>> held;
  for (uint32_t a = 0, run = 0; a < end; ++a) {
    while (run < plan.runs.size() && plan.runs[run].start + plan.runs[run].length <= a) ++run;
    const bool pulsed = run < plan.runs.size() && plan.runs[run].start <= a;
    if (!image.present[a] || pulsed) continue;
    if (!held.empty() && held.back().second + 1 == a)
      held.back().second = a;
    else
      held.emplace_back(a, a);
  }
  struct OneMap {
    StepRecorder& records;
    ~OneMap() { records.end_one_map(); }
  } one_map{ctx.records};
  ctx.records.begin_one_map(held);
  for (const ProgramRun& run : plan.runs) {
    // The menu's k of a file that holds the run, with its start address typed.
    std::copy_n(image.bytes.begin() + run.start, run.length, prog.BUFFER.begin());
    set_bufsize(prog, run.length);
    prog.P.START_ADDR = static_cast<uint16_t>(run.start);
    const auto [outcome, record] = run_pass(ctx, Operation::kBurnBufEprom, program_pass, step++);
    result.records.push_back(record);
    seconds += record.wall_seconds;
    if (record.pulses) add_pulses(pulses, *record.pulses);
    if (outcome.outcome == Outcome::kFailed) {
      finish(ctx, outcome.outcome);
      result.errors.push_back(head + failure_text(outcome.failure));
      result.status = kStatusPartFailed;
      return result;
    }
    if (report_fault(result, head, outcome, record)) return result;
  }
  result.report.push_back(head + programmed_text(prog, image, plan, pulses, seconds));
  ctx.records.end_one_map();

  if (choices.verify) {
    std::vector<uint8_t> expected = part;
    for (uint32_t a = 0; a < end; ++a)
      if (image.present[a]) expected[a] = image.bytes[a];
    const auto [outcome, record] = verify_part(ctx, expected, {0, end}, step);
    result.records.push_back(record);
    const std::string vhead = "verify " + type_name(type) + ": ";
    if (outcome.outcome == Outcome::kMismatch) {
      finish(ctx, outcome.outcome);
      report_mismatch(result, vhead, outcome, record, "image");
      return result;
    }
    if (report_fault(result, vhead, outcome, record)) return result;
    result.report.push_back(what_was_done("verify", type, record, true) + ": ok");
  }
  finish(ctx, Outcome::kOk);
  return result;
}

}  // namespace eprom
