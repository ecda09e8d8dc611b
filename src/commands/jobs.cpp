#include "commands/jobs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "commands/program_plan.h"
#include "commands/verdict.h"
#include "device/passes.h"
#include "device/programming.h"
#include "files/checksum.h"
#include "hardcopy/listing.h"
#include "menus/algorithm.h"

namespace eprom {

namespace {

// The cell a mismatch stop shows on its status line, as the person at the screen reads it.
struct StopSeen {
  uint32_t stops = 0;
  MismatchCell last;
};

std::string name_of(const EpromType& type) {
  return std::string(type.name.substr(0, type.name.find('$')));
}

// The menu's s and the type's digit.
void select_type(JobContext& ctx, const EpromType& type) {
  ctx.keys.clear();
  ctx.keys.type(std::string(1, static_cast<char>(type.digit)));
  GET_SIZE(ctx.prog);
}

// The menu's a and S: the program starts with Intelligent, so only Standard needs choosing.
void select_standard(JobContext& ctx) {
  ctx.keys.clear();
  ctx.keys.type("S");
  NEW_ALG(ctx.prog);
}

void set_bufsize(Program& prog, uint32_t bytes) {
  prog.P.BUFSIZE = static_cast<uint16_t>(bytes);  // 65,536 is held as 0
}

// One step: the routine of the menu's entry `key`, with the install prompt answered by Enter
// (the part is in the socket) and every later prompt by the keyboard's fallback.
JobRecord run_step(JobContext& ctx, char key, void (*routine)(Program&),
                   const ProgressStep& progress, std::string_view typed_first = {}) {
  ctx.keys.clear();
  ctx.keys.type(typed_first);
  if (key != 'c') ctx.keys.press_enter();
  if (ctx.progress != nullptr) ctx.progress->step(progress);
  ctx.records.begins(key);
  routine(ctx.prog);
  JobRecord record = ctx.records.ends();
  return record;
}

// Counts the mismatch stops while a pass runs: each is answered with a space, so that the pass
// goes on to its end and every differing cell is seen.
void watch_stops(JobContext& ctx, StopSeen& seen) {
  ctx.keys.set_fallback([&ctx, &seen] {
    ++seen.stops;
    seen.last = {ctx.prog.P.ADDR_CNT, ctx.prog.P.ROM_DATA, ctx.prog.P.RAM_DATA};
    return KeyPress{' ', 0x39};
  });
}

std::string what_was_done(const char* verb, const EpromType& type, const JobRecord& record,
                          bool with_crc) {
  std::string text =
      std::string(verb) + " " + name_of(type) + ": " + range_text(record.start, record.count);
  if (with_crc) {
    char crc[24];
    std::snprintf(crc, sizeof crc, ", CRC-32 %08X", record.crc32);
    text += crc;
  }
  return text + ", " + duration(record.wall_seconds);
}

// A mismatch record as the lines of standard error, with the cell the last stop showed when
// the record keeps only the first ones.
void report_mismatch(JobResult& result, const std::string& head, const JobRecord& record,
                     const StopSeen& seen, const char* expected_name) {
  std::string text = head;
  if (record.mismatch) {
    Mismatches m = *record.mismatch;
    text += mismatch_text(m, expected_name);
    if (m.count > m.first.size() && seen.stops > 0) {
      MismatchCell c = seen.last;
      if (std::string_view(expected_name) == "blank") c.buffer = 0xFF;
      text += ", last " + hex_address(c.address) + " (part " + hex_byte(c.part) + ", " +
              expected_name + " " + hex_byte(c.buffer) + ")";
    }
  } else {
    text += "the part differs";
  }
  for (const std::string& d : diagnosis_text(record)) text += "; " + d;
  result.errors.push_back(text);
  result.status = kStatusPartFailed;
}

// A step's outcome that is not a mismatch or a programming failure.
bool report_other(JobResult& result, const std::string& head, const JobRecord& record) {
  switch (record.outcome) {
    case Outcome::kOk: return false;
    case Outcome::kPrinterNotOnLine:
      result.errors.push_back(head + "printer not on line" +
                              (record.printer && !record.printer->reason.empty()
                                   ? ": " + record.printer->reason
                                   : std::string()));
      break;
    case Outcome::kFileError:
      result.errors.push_back(head + "file error" +
                              (record.file ? ": " + record.file->host_reason : std::string()));
      break;
    default: result.errors.push_back(head + std::string(outcome_name(record.outcome))); break;
  }
  result.status = kStatusPartFailed;
  return true;
}

JobRecord read_part(JobContext& ctx, const EpromType& type, uint32_t done_before, uint32_t total) {
  set_bufsize(ctx.prog, type.size);
  return run_step(ctx, 'm', EPROM_BUF, {"reading", 0, type.size, done_before, total});
}

// The menu's verify of `expected` over addresses 0 to `bytes` - 1.
JobRecord verify_part(JobContext& ctx, const std::vector<uint8_t>& expected, uint32_t bytes,
                      StopSeen& seen, uint32_t done_before, uint32_t total) {
  std::copy_n(expected.begin(), bytes, ctx.prog.BUFFER.begin());
  set_bufsize(ctx.prog, bytes);
  watch_stops(ctx, seen);
  JobRecord record = run_step(ctx, 'v', VER_EPROM_BUF, {"verifying", 0, bytes, done_before, total});
  ctx.keys.set_fallback({});
  return record;
}

void finish(JobContext& ctx, JobResult&) {
  if (ctx.progress != nullptr) ctx.progress->finished();
}

}  // namespace

const EpromType* find_eprom_type(std::string_view name) {
  for (const EpromType& type : kEpromTypes) {
    const std::string_view shown = type.name.substr(0, type.name.find('$'));
    if (shown.size() == name.size() &&
        std::equal(shown.begin(), shown.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return &type;
  }
  return nullptr;
}

std::string type_name(const EpromType& type) { return name_of(type); }

JobResult job_read(JobContext& ctx, const EpromType& type) {
  JobResult result;
  select_type(ctx, type);
  const JobRecord record = read_part(ctx, type, 0, type.size);
  result.records.push_back(record);
  finish(ctx, result);
  const std::string head = "read " + name_of(type) + ": ";
  if (report_other(result, head, record)) return result;
  result.part.assign(ctx.prog.BUFFER.begin(), ctx.prog.BUFFER.begin() + type.size);
  result.report.push_back(what_was_done("read", type, record, true) + ": ok");
  return result;
}

JobResult job_verify(JobContext& ctx, const EpromType& type, const Image& image) {
  JobResult result;
  select_type(ctx, type);
  const uint32_t end = image.end();
  std::vector<uint8_t> expected = image.bytes;
  const bool read_first = !image.whole_from_zero();
  const uint32_t total = end + (read_first ? type.size : 0);
  if (read_first) {
    // Cells the image leaves out are compared with what the part holds there: the verify
    // pass always starts at address 0.
    const JobRecord read = read_part(ctx, type, 0, total);
    result.records.push_back(read);
    if (report_other(result, "verify " + name_of(type) + ": ", read)) return result;
    result.report.push_back(what_was_done("read", type, read, true) +
                            ": ok (the cells the image leaves out)");
    for (uint32_t a = 0; a < end; ++a)
      if (!image.present[a]) expected[a] = ctx.prog.BUFFER[a];
  }
  StopSeen seen;
  const JobRecord record = verify_part(ctx, expected, end, seen, read_first ? type.size : 0, total);
  result.records.push_back(record);
  finish(ctx, result);
  const std::string head = "verify " + name_of(type) + " with " + image.source + ": ";
  if (record.outcome == Outcome::kMismatch) {
    report_mismatch(result, head, record, seen, "image");
    return result;
  }
  if (report_other(result, head, record)) return result;
  result.report.push_back(what_was_done("verify", type, record, true) + ": ok");
  return result;
}

JobResult job_blank(JobContext& ctx, const EpromType& type) {
  JobResult result;
  select_type(ctx, type);
  set_bufsize(ctx.prog, type.size);
  StopSeen seen;
  watch_stops(ctx, seen);
  const JobRecord record =
      run_step(ctx, 'b', BLANK_TEST, {"blank check", 0, type.size, 0, type.size});
  ctx.keys.set_fallback({});
  result.records.push_back(record);
  finish(ctx, result);
  const std::string head = "blank " + name_of(type) + ": not blank: ";
  if (record.outcome == Outcome::kMismatch) {
    report_mismatch(result, head, record, seen, "blank");
    return result;
  }
  if (report_other(result, "blank " + name_of(type) + ": ", record)) return result;
  result.report.push_back(what_was_done("blank", type, record, false) + ": ok");
  return result;
}

JobResult job_list(JobContext& ctx, const EpromType& type) {
  JobResult result;
  select_type(ctx, type);
  set_bufsize(ctx.prog, type.size);
  const JobRecord record = run_step(ctx, 'h', H_COPY, {"listing", 0, type.size, 0, type.size});
  result.records.push_back(record);
  finish(ctx, result);
  if (report_other(result, "list " + name_of(type) + ": ", record)) return result;
  result.report.push_back(what_was_done("list", type, record, false) + ", to the printer: ok");
  return result;
}

JobResult job_checksum(JobContext& ctx, const Image& image) {
  JobResult result;
  const uint32_t size = image.end();
  Program& prog = ctx.prog;
  std::copy_n(image.bytes.begin(), size, prog.BUFFER.begin());
  set_bufsize(prog, size);
  // The menu's c, answered "n": the buffer keeps its last byte.
  const JobRecord record = run_step(ctx, 'c', CHECK_SUM, {"checksum", 0, 0, 0, 0}, "n");
  result.records.push_back(record);
  finish(ctx, result);
  // The byte the menu shows is the one CHECK_SUM leaves in ADDR_CNT; the digests of the whole
  // image are the record's, over the buffer's BUFSIZE bytes.
  const auto checksum = static_cast<uint8_t>(prog.P.ADDR_CNT & 0xFF);
  char text[160];
  std::snprintf(text, sizeof text, "%s: %u bytes, 2 KB checksum %02X, sum 0x%04X, CRC-32 %08X",
                image.source.c_str(), record.count, checksum, record.sum16, record.crc32);
  result.report.emplace_back(text);
  return result;
}

JobResult job_program(JobContext& ctx, const EpromType& type, const Image& image,
                      const ProgramChoices& choices) {
  JobResult result;
  const std::string head = "program " + name_of(type) + ": ";
  select_type(ctx, type);
  if (choices.standard_algorithm) select_standard(ctx);
  Program& prog = ctx.prog;

  if (type.rom_size == kSizeMc68701) {
    // The fixture takes the buffer as it is; its instructions wait for the person.
    const uint32_t bytes = std::max<uint32_t>(image.end(), 1);
    std::copy_n(image.bytes.begin(), bytes, prog.BUFFER.begin());
    set_bufsize(prog, bytes);
    ctx.keys.clear();
    if (ctx.progress != nullptr) ctx.progress->step({"to the fixture", 0, bytes, 0, bytes});
    ctx.records.begins('p');
    BURN_EPROM(prog);
    const JobRecord record = ctx.records.ends();
    result.records.push_back(record);
    finish(ctx, result);
    if (report_other(result, head, record)) return result;
    result.report.push_back("program MC68701: " + range_text(0, bytes) +
                            " to the fixture; its lights tell the outcome");
    return result;
  }

  const uint32_t end = image.end();
  // The first read decides what needs doing; the verify covers the image's range.
  const JobRecord read = read_part(ctx, type, 0, type.size);
  result.records.push_back(read);
  if (report_other(result, head, read)) return result;
  result.report.push_back(what_was_done("read", type, read, true) + ": ok (what the part holds)");
  const std::vector<uint8_t> part(prog.BUFFER.begin(), prog.BUFFER.begin() + type.size);
  const ProgramPlan plan = plan_programming(image, part, choices.all);
  if (plan.needs_erasing != 0) {
    finish(ctx, result);
    std::string text = head + "needs erasing: " + std::to_string(plan.needs_erasing) +
                       (plan.needs_erasing == 1 ? " cell" : " cells") + ", first " +
                       hex_address(plan.first_to_erase) +
                       " (the image needs a 1 where the part holds 0); nothing pulsed";
    if (plan.erase_bit >= 0 && plan.needs_erasing > 1)
      text += "; all in data bit D" + std::to_string(plan.erase_bit) +
              ": check that contact before erasing";
    result.errors.push_back(text);
    result.status = kStatusPartFailed;
    return result;
  }

  const uint32_t total = type.size + plan.pulsed_bytes + (choices.verify ? end : 0);
  uint32_t done = type.size;
  PulseSummary pulses;
  double seconds = 0;
  for (const ProgramRun& run : plan.runs) {
    std::copy_n(image.bytes.begin() + run.start, run.length, prog.BUFFER.begin());
    set_bufsize(prog, run.length);
    char address[8];
    std::snprintf(address, sizeof address, "%04X", run.start);
    const JobRecord record = run_step(ctx, 'p', BURN_EPROM,
                                      {"programming", run.start, run.length, done, total}, address);
    result.records.push_back(record);
    done += run.length;
    seconds += record.wall_seconds;
    if (record.pulses) add_pulses(pulses, *record.pulses);
    if (record.outcome == Outcome::kFailed) {
      finish(ctx, result);
      std::string text = head + "programming failed";
      if (record.failure)
        text += " at " + hex_address(record.failure->address) + ": wanted " +
                hex_byte(record.failure->wanted) + ", read back " +
                hex_byte(record.failure->read_back) + " after 15 pulses";
      text += "; the cells after it are not programmed: replace the part";
      result.errors.push_back(text);
      result.status = kStatusPartFailed;
      return result;
    }
    if (report_other(result, head, record)) return result;
  }
  char pulse_time[64];
  std::snprintf(pulse_time, sizeof pulse_time, "pulse time %llu counts",
                static_cast<unsigned long long>(pulses.counts));
  result.report.push_back(
      head + "image " + range_text(image.first(), end - image.first()) +
      (image.cells() != end - image.first() ? " (" + std::to_string(image.cells()) + " with data)"
                                            : std::string()) +
      ", " + std::to_string(plan.pulsed_bytes) + " pulsed in " + std::to_string(plan.runs.size()) +
      (plan.runs.size() == 1 ? " run" : " runs") + ", " +
      (prog.P.ALG_TYPE == 0 ? "Intelligent" : "Standard") + ", " + pulse_text(pulses) + ", " +
      pulse_time + ", " + duration(seconds) + ": ok");

  if (choices.verify) {
    std::vector<uint8_t> expected = part;
    for (uint32_t a = 0; a < end; ++a)
      if (image.present[a]) expected[a] = image.bytes[a];
    StopSeen seen;
    const JobRecord record = verify_part(ctx, expected, end, seen, done, total);
    result.records.push_back(record);
    const std::string vhead = "verify " + name_of(type) + ": ";
    if (record.outcome == Outcome::kMismatch) {
      finish(ctx, result);
      report_mismatch(result, vhead, record, seen, "image");
      return result;
    }
    if (report_other(result, vhead, record)) return result;
    result.report.push_back(what_was_done("verify", type, record, true) + ": ok");
  }
  finish(ctx, result);
  return result;
}

}  // namespace eprom
