// What job logs add up to: runs, parts and their outcomes, pulses, hard and unstable cells, and
// the lines that are not job records.

#include "commands/log_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "record/record_json.h"

namespace eprom {
namespace {

// Builds the fields shared by the records here. Any key other than 'm' and 'p' makes a verify. The
// type set here is also what the span of 0x8000 cells in the first test comes from.
JobRecord record(uint32_t sequence, char key, std::string pass, Outcome outcome = Outcome::kOk) {
  JobRecord r;
  r.sequence = sequence;
  r.key = key;
  r.operation = key == 'm'   ? "Copy EPROM to MEMORY"
                : key == 'p' ? "Copy MEMORY to EPROM"
                             : "Verify EPROM with MEMORY";
  r.type = "27256";
  r.algorithm = "Intelligent";
  r.card = "sim";
  r.outcome = outcome;
  r.pass = std::move(pass);
  return r;
}

JobRecord read(uint32_t sequence) { return record(sequence, 'm', "read"); }

// The outcome stays kOk: the diagnosis is all that differs from a plain read, and it alone makes
// the report count a refused part.
JobRecord refused_read(uint32_t sequence) {
  JobRecord r = read(sequence);
  r.diagnoses.push_back({DiagnosisKind::kNeedsErasing, "", std::nullopt, 12});
  return r;
}

// A programming pass: `bytes` at 1 pulse, the cells of `hard` at their pulses, and a byte given
// up at `failed_at`.
JobRecord programming(uint32_t sequence, uint32_t bytes, std::vector<AddressPulses> hard = {},
                      std::optional<uint32_t> failed_at = std::nullopt) {
  JobRecord r = record(sequence, 'p', "programming", failed_at ? Outcome::kFailed : Outcome::kOk);
  PulseSummary p;
  // The array is indexed by pulses taken and holds numbers of cells. The hard cells come on top of
  // `bytes`: 1000 with {0x0200, 3} and {0x0300, 2} gives 1000 at index 1 and one each at 2 and 3,
  // 1002 cells in all.
  p.bytes[1] = bytes;
  for (const AddressPulses& a : hard) ++p.bytes[a.pulses];
  // This stands after the tally, so the byte given up is counted in `failed` and not among the
  // cells at 15 pulses, though it joins the hard list with that figure.
  if (failed_at) {
    p.failed = 1;
    r.failure = ProgramFailure{*failed_at, 0x00, 0xFF};
    hard.insert(hard.begin(), {*failed_at, 15});
  }
  // `most` takes the list as it is, one-pulse cells included, with the byte given up in front. The
  // ranges below take only cells of 2 pulses or more, one range a cell. An address never equals an
  // empty optional, so without `failed_at` no range is marked failed.
  p.most = hard;
  for (const AddressPulses& a : hard)
    if (a.pulses >= 2) p.hard.push_back({a.address, a.address, a.pulses, a.address == failed_at});
  // The byte given up was put in front whatever its address, so the ranges have to be brought back
  // into address order.
  std::sort(p.hard.begin(), p.hard.end(),
            [](const HardRange& a, const HardRange& b) { return a.first < b.first; });
  r.pulses = p;
  return r;
}

// The line as programs wrote it before the records kept every hard cell: "most" alone.
std::string older(std::string text) {
  // The leading comma goes with the field, which keeps the rest valid JSON. The cut ends at the
  // first ']', so it holds only while the entries of the list contain no arrays themselves. A line
  // without the field comes back unchanged.
  const std::size_t at = text.find(",\"hard\":[");
  if (at == std::string::npos) return text;
  const std::size_t end = text.find(']', at);
  return text.erase(at, end + 1 - at);
}

// A mismatch is recorded even when nothing differs, then with a count of 0 and the outcome kOk.
// Each address given is listed, with the same pair of values for all of them.
JobRecord verify(uint32_t sequence, std::vector<uint32_t> differing = {}) {
  JobRecord r =
      record(sequence, 'v', "verify", differing.empty() ? Outcome::kOk : Outcome::kMismatch);
  Mismatches m;
  m.count = static_cast<uint32_t>(differing.size());
  for (uint32_t a : differing) m.first.push_back({a, 0xFF, 0x00});
  r.mismatch = m;
  return r;
}

// The record's --log line, with further fields (",\"part\":2") before its end.
std::string line(const JobRecord& r, const std::string& extra = "") {
  // The text goes in before the last character, so the record must end in its closing brace with
  // no newline after it, and `extra` must bring its own leading comma.
  std::string text = record_json(r);
  text.insert(text.size() - 1, extra);
  return text;
}

// One reader takes all the files in the order given, so a run can go on from one file to the next.
// Line numbers start at 1 in each file.
LogReport report_of(const std::vector<std::pair<std::string, std::vector<std::string>>>& files) {
  LogReader reader;
  for (const auto& [file, lines] : files)
    for (std::size_t i = 0; i < lines.size(); ++i) reader.add_line(file, i + 1, lines[i]);
  return reader.report();
}

// The expected vectors in these tests are read in this order: parts, good, refused, failed.
std::vector<uint32_t> counts(const PartCounts& c) { return {c.parts, c.good, c.refused, c.failed}; }

TEST(LogReport, PartsAreJudgedByTheirRecordsRunByRun) {
  // No record here has a run id, so a sequence number that starts again at 1 is what opens a new
  // run. The three starts in a.log and three in b.log give six runs.
  const LogReport r = report_of({
      {"a.log",
       {
           // A good part: read, programmed, verified.
           line(read(1)),
           line(programming(2, 4096)),
           line(verify(3)),
           // A new start: the part gives up on a byte.
           line(read(1)),
           line(programming(2, 100, {}, 0x0040)),
           // A part that verifies with differences after programming.
           line(read(1)),
           line(programming(2, 4096)),
           line(verify(3, {0x0100, 0x0101})),
       }},
      {"b.log",
       {
           // Refused before the first pulse.
           line(refused_read(1)),
           // Reads and verifies alone: no part.
           line(read(1)),
           line(verify(2, {0x0005})),
           // A series: numbered parts in one run.
           line(read(1), ",\"part\":1"),
           line(programming(2, 4096), ",\"part\":1"),
           line(verify(3), ",\"part\":1"),
           line(refused_read(4), ",\"part\":2"),
           line(read(5), ",\"part\":3"),
           line(programming(6, 10, {}, 0x0040), ",\"part\":3"),
       }},
  });
  ASSERT_EQ(r.runs.size(), 6u);
  // The columns add up to the totals checked below: 1+1+1+1+0+3 = 7 parts, 2 good, 2 refused and 3
  // failed. The third run fails on its verify alone, as its programming went through.
  const std::vector<std::vector<uint32_t>> expected = {{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1},
                                                       {1, 0, 1, 0}, {0, 0, 0, 0}, {3, 1, 1, 1}};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(counts(r.runs[i].counts), expected[i]) << r.runs[i].file << ":" << r.runs[i].line;
  EXPECT_EQ(r.runs[3].file, "b.log");
  EXPECT_EQ(r.runs[3].line, 1u);
  EXPECT_EQ(r.runs[5].line, 4u);
  EXPECT_EQ(r.runs[5].types, "27256");
  EXPECT_EQ(counts(r.all), (std::vector<uint32_t>{7, 2, 2, 3}));
  ASSERT_TRUE(r.all.yield());
  // 2 good of 7 parts is 28.57 percent, which the text rounds to 28.6. The fifth run has no part
  // to divide by, so its yield is empty and not 0.
  EXPECT_NEAR(*r.all.yield(), 100.0 * 2 / 7, 1e-9);
  EXPECT_FALSE(r.runs[4].counts.yield());
  EXPECT_EQ(r.span, 0x8000u);
  EXPECT_TRUE(r.problems.empty());
  const auto text = report_lines(r);
  EXPECT_NE(std::find(text.begin(), text.end(),
                      "All 6 runs: parts 7, good 2, refused 2, failed 3, yield 28.6%"),
            text.end());
  // These cells come from the differences a verify found after programming; no pulse summary names
  // them. A difference there counts as a failed cell, and the two neighbours are told as one
  // range.
  EXPECT_NE(std::find(text.begin(), text.end(), "  0x0100-0x0101  hard in 1 part, failed in 1"),
            text.end());
}

// Programs logging to one file at once interleave their lines; each run's id gathers its own.
TEST(LogReport, ARunIsTheRecordsOfItsIdWhereverTheyStand) {
  const auto of = [](JobRecord r, const char* run) {
    r.invocation.run = run;
    return r;
  };
  const LogReport r = report_of({{"a.log",
                                  {
                                      line(of(read(1), "A")),
                                      line(of(read(1), "B")),
                                      line(of(programming(2, 4096), "A")),
                                      line(of(programming(2, 100, {}, 0x0040), "B")),
                                      line(of(verify(3), "A")),
                                      // An older program's lines, with no id: by sequence.
                                      line(read(1)),
                                      line(programming(2, 4096)),
                                      line(of(verify(3, {0x0100}), "B")),
                                      line(verify(3, {0x0200})),
                                  }},
                                 {"b.log", {line(of(read(4), "A"))}}});
  ASSERT_EQ(r.runs.size(), 3u);
  EXPECT_EQ(r.runs[0].id, "A");
  EXPECT_EQ(r.runs[0].records, 4u) << "the read in b.log is A's too";
  EXPECT_EQ(counts(r.runs[0].counts), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(r.runs[1].id, "B");
  EXPECT_EQ(r.runs[1].line, 2u);
  EXPECT_EQ(counts(r.runs[1].counts), (std::vector<uint32_t>{1, 0, 0, 1}));
  EXPECT_EQ(r.runs[2].id, "");
  EXPECT_EQ(r.runs[2].line, 6u);
  EXPECT_EQ(r.runs[2].records, 3u) << "B's line between does not break the run without an id";
  EXPECT_EQ(counts(r.runs[2].counts), (std::vector<uint32_t>{1, 0, 0, 1}));
  EXPECT_TRUE(r.problems.empty());
}

TEST(LogReport, PulsesAddUpAndTheCellsHardInMostPartsComeFirst) {
  // Each record has sequence 1 and no id, so each is a run of its own with one part.
  const LogReport r =
      report_of({{"a.log",
                  {
                      line(programming(1, 1000, {{0x0200, 3}, {0x0300, 2}})),
                      line(programming(1, 1000, {{0x0200, 5}})),
                      // Cells that took one pulse are not hard.
                      line(programming(1, 1000, {{0x0200, 2}, {0x0400, 1}}, 0x0500)),
                      line(programming(1, 1000, {}, 0x0500)),
                  }}});
  // Four times 1000 cells and 0x0400 make 4001. The two at 2 pulses are 0x0300 in the first part
  // and 0x0200 in the third. The byte given up at 0x0500 in two parts shows in `given_up` only.
  EXPECT_EQ(r.pulses[1], 4001u);  // 0x0400 among them
  EXPECT_EQ(r.pulses[2], 2u);
  EXPECT_EQ(r.pulses[3], 1u);
  EXPECT_EQ(r.pulses[5], 1u);
  EXPECT_EQ(r.given_up, 2u);
  std::vector<std::vector<uint32_t>> hardest;
  // The number of parts decides the order, not the pulses: 0x0200 was hard in three parts and
  // comes before 0x0500, which took 15 pulses but in two parts. The pulses told are the highest of
  // any part, here 5 out of 3, 5 and 2.
  for (const HardCell& c : r.hardest(3))
    hardest.push_back({c.address, c.parts, c.failed, c.most_pulses});
  EXPECT_EQ(hardest, (std::vector<std::vector<uint32_t>>{
                         {0x0200, 3, 0, 5}, {0x0500, 2, 2, 15}, {0x0300, 1, 0, 2}}));
  EXPECT_EQ(r.cells.size(), 3u) << "0x0400 took one pulse";
}

TEST(LogReport, UnstableCellsGatherAcrossReads) {
  const std::string first =
      ",\"unstable\":{\"count\":2,\"first\":[{\"address\":291,\"seen\":[60,52],\"moved\":8},"
      "{\"address\":4096,\"seen\":[1,129],\"moved\":128}]}";
  const std::string second =
      ",\"unstable\":{\"count\":1,\"first\":[{\"address\":291,\"seen\":[60,62],\"moved\":2}]}";
  // Both reads have sequence 1 and so are separate runs; a cell is gathered by its address across
  // them.
  const LogReport r = report_of({{"a.log", {line(read(1), first), line(read(1), second)}}});
  ASSERT_EQ(r.unstable.size(), 2u);
  EXPECT_EQ(r.unstable[0].address, 291u);
  EXPECT_EQ(r.unstable[0].reads, 2u);
  // The moved bits of the reads are joined by OR: 60 and 52 differ in bit 3 (8), 60 and 62 in bit
  // 1 (2), which gives 0x0A, told below as D1 and D3. The values stand in the order first seen,
  // with 60 listed once.
  EXPECT_EQ(r.unstable[0].moved, 0x0A);
  EXPECT_EQ(r.unstable[0].values, (std::vector<uint8_t>{60, 52, 62}));
  EXPECT_EQ(r.unstable[1].reads, 1u);
  const auto text = report_lines(r);
  EXPECT_NE(std::find(text.begin(), text.end(), "  0x0123  D1 D3 moved in 2 reads, read 3C 34 3E"),
            text.end());
}

TEST(LogReport, LinesThatAreNoJobRecordsAreToldAndLeftOut) {
  const std::string good = line(programming(1, 10));
  // Well-formed JSON nested 100,000 levels deep, which must be read without failing or running out
  // of stack. Its sequence of 2 continues the run of the good line, and its operation adds no
  // part.
  std::string deep = "{\"sequence\":2,\"operation\":\"x\",\"outcome\":\"ok\",\"deep\":";
  deep += std::string(100000, '[') + std::string(100000, ']') + "}";
  // `says` is only the start of the problem expected, so details that follow it, such as the
  // parser's position, are left unchecked.
  struct Bad {
    std::string text;
    const char* says;
  };
  const std::vector<Bad> bad = {
      {"not json", "not JSON (at byte 2)"},
      {good.substr(0, good.size() / 2), "not JSON"},
      {std::string(100000, '['), "not JSON"},
      {"[1,2,3]", "not a job record (not a JSON object)"},
      {"{\"sequence\":1}", "not a job record (no \"sequence\", \"operation\" and \"outcome\")"},
      {"{\"sequence\":-1,\"operation\":\"x\",\"outcome\":\"ok\"}", "\"sequence\" is not a count"},
      {"{\"sequence\":1.5,\"operation\":\"x\",\"outcome\":\"ok\"}", "\"sequence\" is not a count"},
      {"{\"sequence\":1,\"operation\":7,\"outcome\":\"ok\"}", "\"operation\" is not a string"},
      {"{\"sequence\":1,\"operation\":\"x\",\"outcome\":\"ok\",\"pulses\":{\"bytes\":[1,2]}}",
       "\"pulses\" has no \"bytes\" list of 15 counts"},
      {"{\"sequence\":1,\"operation\":\"x\",\"outcome\":\"ok\",\"pulses\":[]}",
       "\"pulses\" is not an object"},
      {"{\"sequence\":1,\"operation\":\"x\",\"outcome\":\"failed\",\"failure\":{\"address\":65536}"
       "}",
       "\"address\" is not a count from 0 to 65535"},
      {"{\"sequence\":1,\"operation\":\"x\",\"outcome\":\"ok\",\"diagnoses\":[\"blank\"]}",
       "\"diagnoses\" is not an object"},
      {"{\"sequence\":1,\"operation\":\"x\",\"outcome\":\"ok\",\"unstable\":{\"first\":[{"
       "\"address\":"
       "1,\"seen\":[256]}]}}",
       "\"seen\" is not a count from 0 to 255"},
      {"{\"sequence\":1,\"operation\":\"\xff\",\"outcome\":\"ok\"}", "not JSON"},
      {std::string(kLongestLogLine + 1, ' ') + "{}", "a line of more than 1048576 bytes"},
  };
  // The empty line and the line of spaces are neither records nor problems, but they are still
  // counted as lines.
  std::vector<std::string> lines = {good, "", "   "};
  for (const Bad& b : bad) lines.push_back(b.text);
  lines.push_back(deep);
  const LogReport r = report_of({{"x.log", lines}});
  ASSERT_EQ(r.problems.size(), bad.size());
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(r.problems[i].file, "x.log");
    EXPECT_EQ(r.problems[i].line, i + 4);
    EXPECT_EQ(r.problems[i].what.rfind(bad[i].says, 0), 0u) << i << ": " << r.problems[i].what;
  }
  // The good line and the deep record (whose depth is no field the report reads) count.
  ASSERT_EQ(r.runs.size(), 1u);
  EXPECT_EQ(r.runs[0].records, 2u);
  EXPECT_EQ(r.all.parts, 1u);
}

// Every hard cell counts, however many: a weak stretch is one range, in as many parts as had it,
// with the most pulses any of its cells needed; a log of the older form ("most" alone, the 16
// hardest) is read as it was.
TEST(LogReport, EveryHardCellCountsAndNeighboursMergeIntoRanges) {
  const auto weak = [](uint32_t sequence, uint32_t at_most) {
    JobRecord r = programming(sequence, 1000);
    PulseSummary& p = *r.pulses;
    // The three ranges cover 0x1200 to 0x12FF without a gap: 128 cells, then 0x1280 alone, then
    // 127, 256 in all. They replace the hard list that programming() built, and `most` stays
    // empty.
    p.hard = {
        {0x1200, 0x127F, 3, false}, {0x1280, 0x1280, at_most, false}, {0x1281, 0x12FF, 3, false}};
    p.bytes[3] = 255;
    // This must come after the assignment above: when `at_most` is 3 both lines touch the same
    // count, which has to end at 256, and the other order would lose the one added.
    p.bytes[at_most] += 1;
    return r;
  };
  const LogReport r = report_of({{"a.log",
                                  {line(weak(1, 3)), line(weak(1, 9)),
                                   line(programming(1, 10, {{0x1201, 5}, {0x0010, 2}}, 0x0040)),
                                   older(line(programming(1, 10, {{0x1202, 7}, {0x0011, 2}})))}}});
  std::vector<std::vector<uint32_t>> stretches;
  for (const HardStretch& s : r.stretches)
    stretches.push_back({s.first, s.last, s.parts, s.failed, s.most_pulses});
  // Neighbours merge when as many parts had them and as many failed, whatever their pulses: 0x1201
  // (two weak parts and one at 5) joins 0x1202 (two and one at 7) as 3 parts, at most 7. 0x1200
  // stays apart with its 2 parts. 0x0010 and 0x0011 merge though they come from different parts.
  // The 9 pulses of 0x1280 speak for its whole range.
  EXPECT_EQ(stretches, (std::vector<std::vector<uint32_t>>{{0x0010, 0x0011, 1, 0, 2},
                                                           {0x0040, 0x0040, 1, 1, 15},
                                                           {0x1200, 0x1200, 2, 0, 3},
                                                           {0x1201, 0x1202, 3, 0, 7},
                                                           {0x1203, 0x12FF, 2, 0, 9}}));
  // The weak stretch has 256 cells, and 0x0010, 0x0011 and 0x0040 are the three more. 0x1201 and
  // 0x1202 lie inside the stretch and are not counted again.
  EXPECT_EQ(r.cells.size(), 256u + 3u);
  const auto text = report_lines(r);
  EXPECT_NE(
      std::find(text.begin(), text.end(), "  0x1203-0x12FF  hard in 2 parts, at most 9 pulses"),
      text.end());
  EXPECT_NE(std::find(text.begin(), text.end(),
                      "Hardest cells across 4 parts (259 cells needed 2 pulses or more or "
                      "failed, in 5 ranges):"),
            text.end());
}

// Lines of several stations: each station's parts, and a serial seen on two parts (a broken lock,
// a copied serial file) or drawn twice, told loudly; a serial a part's line and its series' line
// both call spent is one.
TEST(LogReport, StationsAreSummedApartAndASerialSeenTwiceIsTold) {
  // Writes a part's line by hand. `serial` is pasted in as raw JSON, so it must be empty or start
  // with a comma. The part number serves as the sequence too.
  const auto part_line = [](const char* run, const char* station, uint32_t part,
                            const char* outcome, const std::string& serial) {
    std::string text = std::string("{\"sequence\":") + std::to_string(part) + ",\"run\":\"" + run +
                       "\",\"station\":\"" + station + "\",\"part\":" + std::to_string(part) +
                       ",\"operation\":\"part\",\"type\":\"2764\",\"outcome\":\"" + outcome + "\"" +
                       serial + "}";
    return text;
  };
  const auto carried = [](int n) {
    return ",\"serial\":" + std::to_string(n) + ",\"serial_outcome\":\"carried\"";
  };
  const std::string series =
      "{\"sequence\":9,\"run\":\"B\",\"station\":\"bench-2\",\"operation\":\"series\","
      "\"outcome\":\"ok\",\"spent_serials\":[102]}";
  const LogReport r = report_of(
      {{"one.log",
        {part_line("A", "bench-1", 1, "good", carried(100)),
         part_line("A", "bench-1", 2, "failed", carried(101)),
         // Older lines: a serial and no outcome is a serial carried.
         part_line("A", "bench-1", 3, "good", ",\"serial\":104")}},
       {"two.log",
        {part_line("B", "bench-2", 1, "good", carried(103)),
         part_line("B", "bench-2", 2, "refused", ",\"serial\":102,\"serial_outcome\":\"spent\""),
         series, part_line("B", "bench-2", 3, "good", carried(101))}},
       {"old.log", {line(read(1)), line(programming(2, 4096), ",\"serial\":104")}},
       {"three.log", {part_line("C", "bench-3", 1, "good", carried(102))}}});
  // Stations come in order of name, so the runs that name none stand first under the empty name,
  // although old.log is the third file read.
  ASSERT_EQ(r.stations.size(), 4u);
  EXPECT_EQ(r.stations[0].name, "");
  EXPECT_EQ(counts(r.stations[0].counts), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(r.stations[1].name, "bench-1");
  EXPECT_EQ(counts(r.stations[1].counts), (std::vector<uint32_t>{3, 2, 0, 1}));
  EXPECT_EQ(counts(r.stations[2].counts), (std::vector<uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(r.stations[3].runs, 1u);
  ASSERT_EQ(r.clashes.size(), 2u) << "only a part's line names a serial the part carries";
  // The part of bench-1 that failed still carries its serial, so 101 counts as on two parts. A
  // spent serial is on no part, which is why 102 is worded as given twice.
  EXPECT_EQ(clash_text(r.clashes[0]),
            "SERIAL 101 IS ON TWO PARTS: one.log:2 (station bench-1, part 2) and two.log:4 "
            "(station bench-2, part 3)");
  EXPECT_TRUE(r.clashes[0].on_two_parts());
  EXPECT_EQ(clash_text(r.clashes[1]),
            "SERIAL 102 WAS GIVEN TWICE: two.log:2 (station bench-2, part 2, spent) and "
            "three.log:1 (station bench-3, part 1)");
  const auto text = report_lines(r);
  EXPECT_NE(std::find(text.begin(), text.end(),
                      "  bench-2: 1 run, parts 3, good 2, refused 1, failed 0, yield 66.7%"),
            text.end());
  EXPECT_NE(std::find(text.begin(), text.end(),
                      "  (no station named): 1 run, parts 1, good 1, "
                      "refused 0, failed 0, yield 100.0%"),
            text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), "  !!! " + clash_text(r.clashes[0])), text.end());
}

// The reader tells each run once it is done and keeps only those still open: a run without an
// id when the next begins, one with an id once many others have come since; should its id come
// again, its later records are told as more of it.
TEST(LogReport, RunsAreToldAsTheyEndAndOnlyTheOpenOnesAreHeld) {
  std::vector<std::string> told;
  std::vector<std::string> problems;
  LogSinks sinks;
  // Each run is noted as its id, a "+" if it continues one told earlier, and its number of
  // records; a run without an id and with two records reads ":2".
  sinks.run = [&](const RunSummary& run) {
    told.push_back(run.id + (run.continued ? "+" : "") + ":" + std::to_string(run.records));
  };
  sinks.problem = [&](const LogProblem& p) { problems.push_back(p.what); };
  LogReader reader(sinks);
  std::size_t number = 0;
  const auto add = [&](const JobRecord& r) { reader.add_line("a.log", ++number, line(r)); };
  add(read(1));
  add(programming(2, 10));
  // A second start at sequence 1 without an id closes the run before it. This new run holds a read
  // alone, so it will be told but adds no part.
  add(read(1));
  EXPECT_EQ(told, (std::vector<std::string>{":2"})) << "the first run without an id is done";
  reader.add_line("a.log", ++number, "garbage");
  EXPECT_EQ(problems.size(), 1u) << "a problem is told as it is found";
  JobRecord first = programming(1, 10);
  first.invocation.run = "R0";
  add(first);
  for (int i = 1; i <= 200; ++i) {
    JobRecord r = programming(1, 10);
    r.invocation.run = "R" + std::to_string(i);
    add(r);
  }
  EXPECT_GT(told.size(), 100u) << "runs long past are told before the end";
  EXPECT_LT(told.size(), 200u) << "the latest stay open";
  // R0 has long been told by now, so this record opens a new summary marked as continued; the one
  // already handed to the sink cannot be changed.
  add(first);
  // Asking for the report also ends the runs still open, so their summaries reach the sink before
  // the totals are checked.
  const LogReport r = reader.report();
  EXPECT_TRUE(r.runs.empty()) << "the runs went to the sink";
  EXPECT_EQ(told.size(), 204u) << "two runs without an id, R0 to R200, and R0 again";
  EXPECT_EQ(told.back(), "R0+:1");
  EXPECT_EQ(r.run_count, 204u);
  // One part from the first run without an id, 201 from R0 to R200 and one from R0 told again. The
  // second run without an id only read.
  EXPECT_EQ(r.all.parts, 203u);
}

// report --json: one object a run and one of all, with the figures the text gives.
TEST(LogReport, TheJsonObjectsGiveTheTextsFigures) {
  JobRecord hard = programming(2, 100, {{0x0300, 4}}, 0x0040);
  hard.invocation.run = "X";
  JobRecord read_first = read(1);
  read_first.invocation.run = "X";
  const LogReport r = report_of({{"a.log", {line(read_first), line(hard)}}});
  ASSERT_EQ(r.runs.size(), 1u);
  const auto run = nlohmann::json::parse(run_json(r.runs[0]));
  EXPECT_EQ(run["report"], "run");
  EXPECT_EQ(run["run"], "X");
  EXPECT_EQ(run["file"], "a.log");
  EXPECT_EQ(run["line"], 1);
  EXPECT_EQ(run["records"], 2);
  EXPECT_EQ(run["parts"], 1);
  EXPECT_EQ(run["failed"], 1);
  EXPECT_EQ(run["yield"], 0.0);
  const auto all = nlohmann::json::parse(all_json(r));
  EXPECT_EQ(all["report"], "all");
  EXPECT_EQ(all["runs"], 1);
  EXPECT_EQ(all["parts"], 1);
  EXPECT_EQ(all["given_up"], 1);
  // The JSON list starts at 1 pulse, so index 0 holds the 100 cells that took one and index 3 the
  // cell that took four. The byte given up is in neither.
  EXPECT_EQ(all["pulses"][0], 100);
  EXPECT_EQ(all["pulses"][3], 1);
  EXPECT_EQ(all["hard_cells"], 2);
  // The ranges are in order of address: 0x0040, given up, is at index 0, which leaves 0x0300 at
  // index 1.
  EXPECT_EQ(
      all["hard"][1],
      (nlohmann::json{
          {"first", 0x300}, {"last", 0x300}, {"parts", 1}, {"failed", 0}, {"most_pulses", 4}}));
  EXPECT_TRUE(all["yield"] == 0.0);
  // With no part at all the yield is null, so it cannot be taken for the 0.0 of a log whose parts
  // all failed.
  const auto none = nlohmann::json::parse(all_json(report_of({})));
  EXPECT_TRUE(none["yield"].is_null());
}

}  // namespace
}  // namespace eprom
