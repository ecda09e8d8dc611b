// The --log and --map files as a user gets them from the program, read back with a JSON parser
// and a PNG reader.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/binary.h"
#include "host/record/map_image.h"
#include "host/record/record_outputs.h"
#include "host/record_readers.h"
#include "record/record_json.h"
#include "record/record_lines.h"

namespace eprom::testing {
namespace {

using nlohmann::json;

// The colour of a cell of a part's map: the middle of its box.
Rgb cell_at(const Picture& p, std::size_t cells, uint32_t address) {
  // The map has 256 cells to a row, so address 0x110 is column 16 of row 1. The layout is worked
  // out from `cells`, not from the picture, so `cells` must be the size of the part the map was
  // drawn for.
  const MapLayout m = map_layout(cells);
  return p.at(m.left + (address % 256) * m.cell_width + m.cell_width / 2,
              m.top + (address / 256) * m.cell_height + m.cell_height / 2);
}

Rgb cell_of_2764(const Picture& p, uint32_t address) { return cell_at(p, 0x2000, address); }

// The one file in `dir` whose name ends with `suffix` ("-001-read.png"); empty when there is
// no such file, or more than one.
std::string only_file_ending(const std::string& dir, const std::string& suffix) {
  // Map names begin with the run's id, which no test can know beforehand, so a map is looked up by
  // the end of its name. Counting the matches makes a second map of the same pass show up as an
  // empty path instead of hiding behind the first.
  std::string found;
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The length is compared first because the subtraction below is unsigned: a name shorter than
    // the suffix would wrap it to a huge position, and compare() would throw.
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = entry.path().string();
      ++n;
    }
  }
  return n == 1 ? found : "";
}

// One faulty part is followed through both records: the same cells are checked as numbers in the
// log's two lines and as colours in the two maps, so the log and the maps must agree on where each
// pass stopped.
TEST(RecordFiles, AWeakPartGivesALogLineAndAMapPerPass) {
  ScratchDir dir;
  // Programming stops at the dead cell; the verify after it stops at its first difference.
  write_file(dir.file("keys"), "p<Enter><Enter> v<Enter>xq");
  // Pulses of 0x144, 0x288 and 0x510 counts add up to 0x144, 0x3CC and 0x8DC, so cells slow to
  // 0x800 take at the third pulse. The dead cell at 0x100 is the first byte of the map's second
  // row.
  const BinaryRun run = run_binary(
      "--keys keys --chip 2764,slow=0x10-0x1F:0x800,dead=0x100 --log log.jsonl --map maps",
      dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
  ASSERT_EQ(lines.size(), 2u);

  const json& program = lines[0];
  EXPECT_EQ(program["sequence"], 1);
  EXPECT_EQ(program["key"], "p");
  EXPECT_EQ(program["operation"], "Copy MEMORY to EPROM");
  EXPECT_EQ(program["type"], "2764");
  EXPECT_EQ(program["algorithm"], "Intelligent");
  EXPECT_EQ(program["card"], "sim");
  EXPECT_EQ(program["outcome"], "failed");
  // The count is what the operation was asked to do, the whole part, although the pass got no
  // further than 0x100.
  EXPECT_EQ(program["count"], 0x2000);
  EXPECT_TRUE(std::regex_match(program["started"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  EXPECT_TRUE(std::regex_match(program["crc32"].get<std::string>(), std::regex("[0-9A-F]{8}")));
  EXPECT_EQ(program["sum16"], "0000") << "the buffer is all zeros";
  EXPECT_EQ(program["failure"], json::parse(R"({"address":256,"wanted":0,"read_back":255})"));
  const json& pulses = program["pulses"];
  // Entry n-1 counts the bytes that took n pulses: 240 took one, and the 16 slow ones took three.
  // Together they are the 0x100 bytes before the dead cell, which is counted under "failed" and
  // not here.
  EXPECT_EQ(pulses["bytes"], json::parse("[240,0,16,0,0,0,0,0,0,0,0,0,0,0,0]"));
  EXPECT_EQ(pulses["failed"], 1);
  EXPECT_EQ(pulses["seconds"], 0) << "virtual time";
  // The list is cut at 16 entries: the dead cell and the 16 slow ones make 17 bytes with more than
  // one pulse. It starts with the highest count, so the dead cell comes first.
  ASSERT_EQ(pulses["most"].size(), 16u);
  EXPECT_EQ(pulses["most"][0], json::parse(R"({"address":256,"pulses":15})"));
  // The waits include the settling between pulses as well as the pulses themselves, so their total
  // must be the larger.
  EXPECT_GT(program["waits"]["counts"].get<uint64_t>(), pulses["counts"].get<uint64_t>());
  EXPECT_EQ(program["pass"], "programming");

  const json& verify = lines[1];
  EXPECT_EQ(verify["sequence"], 2);
  EXPECT_EQ(verify["outcome"], "mismatch");
  // One difference and no going on: the "x" pressed at the mismatch ended the verify, so cells
  // after 0x100 were never compared.
  EXPECT_EQ(verify["mismatch"]["count"], 1);
  EXPECT_EQ(verify["mismatch"]["went_on"], false);
  EXPECT_EQ(verify["mismatch"]["first"], json::parse(R"([{"address":256,"part":255,"buffer":0}])"));

  const Picture programmed = read_png(only_file_ending(dir.file("maps"), "-001-programming.png"));
  // The width is an ASSERT because the cell positions below are worked out for this layout; in a
  // picture of another size they would point at the wrong pixels.
  ASSERT_EQ(programmed.width, map_layout(0x2000).width);
  // The low values of CellState stand for the number of pulses a cell took, hence the casts: 1 for
  // an ordinary cell, 3 for a slow one. Both ends of the slow range and the cell just after it are
  // checked, to catch a range that is off by one.
  EXPECT_EQ(cell_of_2764(programmed, 0x000), cell_colour(static_cast<CellState>(1)));
  EXPECT_EQ(cell_of_2764(programmed, 0x010), cell_colour(static_cast<CellState>(3)));
  EXPECT_EQ(cell_of_2764(programmed, 0x01F), cell_colour(static_cast<CellState>(3)));
  EXPECT_EQ(cell_of_2764(programmed, 0x020), cell_colour(static_cast<CellState>(1)));
  EXPECT_EQ(cell_of_2764(programmed, 0x100), cell_colour(CellState::kFailed));
  EXPECT_EQ(cell_of_2764(programmed, 0x110), cell_colour(CellState::kUntouched));
  EXPECT_EQ(cell_of_2764(programmed, 0x1FFF), cell_colour(CellState::kUntouched));

  const Picture verified = read_png(only_file_ending(dir.file("maps"), "-002-verify.png"));
  ASSERT_EQ(verified.width, map_layout(0x2000).width);
  // A verify colours a matching cell by what the part holds, not by the pulses it took, so this
  // map shows the zeros that the first pass programmed.
  EXPECT_EQ(cell_of_2764(verified, 0x0F0), cell_colour(CellState::kZero)) << "it holds 00";
  EXPECT_EQ(cell_of_2764(verified, 0x100), cell_colour(CellState::kMismatch));
  EXPECT_EQ(cell_of_2764(verified, 0x110), cell_colour(CellState::kUntouched));
}

// 0x10000 cells make 256 rows. The addresses checked are the four corners: the first and last cell
// of the first row and of the last one.
TEST(RecordFiles, TheMapOfA27512HasEveryCell) {
  ScratchDir dir;
  write_file(dir.file("keys"), "s7m<Enter>q");
  const BinaryRun run = run_binary("--keys keys --chip 27512 --map maps", dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  // Choosing the type with "s" is an operation too and takes sequence number 1, so the read's map
  // is numbered 002.
  const Picture read = read_png(only_file_ending(dir.file("maps"), "-002-read.png"));
  EXPECT_EQ(read.width, map_layout(0x10000).width);
  for (const uint32_t address : {0x0000u, 0x00FFu, 0xFF00u, 0xFFFFu})
    EXPECT_EQ(cell_at(read, 0x10000, address), cell_colour(CellState::kErased)) << address;
}

// A repeat read's last map marks the cells that read differently; the reads before it cannot
// know them yet.
TEST(RecordFiles, TheLastMapOfARepeatReadMarksTheUnstableCells) {
  ScratchDir dir;
  const BinaryRun run = run_binary(
      "read -t 2764 --reads 6 --map maps --chip 2764,flaky=0x0123:0x81,seed=4 out.bin", dir.path());
  // Status 1 is expected: the reads did not agree, and the command reports that as a failure even
  // though it ran to its end.
  ASSERT_EQ(run.status, 1) << run.out;
  const Picture first = read_png(only_file_ending(dir.file("maps"), "-001-read.png"));
  const Picture last = read_png(only_file_ending(dir.file("maps"), "-006-read.png"));
  ASSERT_EQ(last.width, map_layout(0x2000).width);
  EXPECT_NE(cell_of_2764(first, 0x0123), cell_colour(CellState::kUnstable));
  EXPECT_EQ(cell_of_2764(last, 0x0123), cell_colour(CellState::kUnstable));
  // 0x0133 is in the same row as the flaky cell, 16 columns on; it shows that the mark stays on
  // its own cell.
  EXPECT_EQ(cell_of_2764(last, 0x0133), cell_colour(CellState::kErased));
  // If the two colours were the same, the checks above could not tell an unstable cell from an
  // erased one.
  EXPECT_NE(cell_colour(CellState::kUnstable), cell_colour(CellState::kErased));
}

// A file fault's record names it as the screen showed it, with the DOS code and the host's own
// reason for the failure behind it.
TEST(RecordFiles, AFileFaultIsRecordedAsTheScreenShowedIt) {
  // These cases need real obstacles in the directory: a file without write permission and a
  // directory where a file is wanted. The other faults come from the names typed and from the size
  // limit.
  ScratchDir dir;
  write_file(dir.file("ro.bin"), "");
  std::system(("chmod 444 '" + dir.file("ro.bin") + "'").c_str());
  std::system(("mkdir '" + dir.file("adir") + "'").c_str());
  struct Case {
    const char* keys;
    const char* prefix;  // for the shell that starts the program
    const char* fault;
  };
  for (const Case& c : {
           Case{"jnodir/x.bin<Enter> q", "",
                R"({"dos_code":3,"message":"Path not found",
                    "host_reason":"No such file or directory"})"},
           Case{"kmissing.bin<Enter> q", "",
                R"({"dos_code":2,"message":"File not found",
                    "host_reason":"No such file or directory"})"},
           Case{"jro.bin<Enter> q", "",
                R"({"dos_code":5,"message":"Access denied","host_reason":"Read-only file"})"},
           Case{"jadir<Enter> q", "",
                R"({"dos_code":5,"message":"Access denied","host_reason":"Is a directory"})"},
           Case{"s3jbig.bin<Enter> q", "ulimit -f 8; ",
                R"({"dos_code":39,"message":"Write error - file not saved",
                    "host_reason":"File too large"})"},
       }) {
    // Each case starts without a log. Otherwise lines of earlier cases would use up the size limit
    // of the last case, which holds for the log as well as for the image.
    std::filesystem::remove(dir.file("log.jsonl"));
    write_file(dir.file("keys"), c.keys);
    const BinaryRun run = run_binary("--keys keys --log log.jsonl", dir.path(), c.prefix);
    ASSERT_EQ(run.status, 0) << c.keys << ": " << run.out;
    const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
    // back() on an empty vector is undefined, so the test must stop here if nothing was logged.
    // The last line is the one to look at because the "s3" of the last case logs an operation of
    // its own before the save.
    ASSERT_FALSE(lines.empty()) << c.keys;
    EXPECT_EQ(lines.back()["outcome"], "file-error") << c.keys;
    EXPECT_EQ(lines.back()["file"], json::parse(c.fault)) << c.keys;
  }
}

// A printer that cannot be opened is found out only when the listing is printed. The run still
// ends with status 0, unlike a log or a map directory that is refused at the start.
TEST(RecordFiles, APrinterFaultCarriesTheHostsReason) {
  ScratchDir dir;
  write_file(dir.file("keys"), "h<Enter> q");
  const BinaryRun run =
      run_binary("--keys keys --printer nodir/printer.txt --log log.jsonl", dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["outcome"], "printer-not-on-line");
  EXPECT_EQ(lines[0]["printer"]["reason"], "nodir/printer.txt: No such file or directory");
}

// The command takes the whole listing and fails only as it exits, so its status is known after the
// last byte is sent. The listing's line must still carry it, and the line of the operation after
// it must not.
TEST(RecordFiles, APrinterCommandThatFailsAtItsEndIsInTheListingsRecord) {
  ScratchDir dir;
  write_file(dir.file("keys"), "h<Enter>cnq");
  const BinaryRun run =
      run_binary("--keys keys --printer '|cat >/dev/null; exit 3' --log log.jsonl", dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["outcome"], "printer-not-on-line");
  EXPECT_EQ(lines[0]["printer"]["exit_status"], 3);
  EXPECT_NE(lines[0]["printer"]["reason"].get<std::string>().find("exited with status 3"),
            std::string::npos);
  EXPECT_EQ(lines[1]["outcome"], "ok") << "the next operation has nothing of it";
}

// The second run must add to the file and not empty it: two lines in all, while the sequence
// numbers start again at 1.
TEST(RecordFiles, LinesAreAppendedRunAfterRun) {
  ScratchDir dir;
  write_file(dir.file("keys"), "cnq");
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(run_binary("--keys keys --log log.jsonl", dir.path()).status, 0);
  const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["sequence"], 1) << "each run counts its own operations";
  EXPECT_EQ(lines[1]["outcome"], "ok");
}

TEST(RecordFiles, WhatCannotBeOpenedAtStartIsRefusedWithStatusTwo) {
  ScratchDir dir;
  write_file(dir.file("keys"), "q");
  write_file(dir.file("a-file"), "");
  for (const char* args : {"--log nodir/log.jsonl", "--map a-file", "--map nodir/maps"}) {
    const BinaryRun run = run_binary(std::string("--keys keys ") + args, dir.path());
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out.rfind("eprom: ", 0), 0u) << args << ": " << run.out;
    // The first newline is also the last character, which means exactly one line. An empty output
    // would pass this check too, as npos equals 0 - 1, so the prefix check above is needed with
    // it.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  }
}

// Writes to /dev/full fail with "No space left on device" though opening it succeeds, so these
// losses come to light only after the start. The run must then end with status 2 and one message,
// whether it came from the menu or from a command.
TEST(RecordFiles, AnOutputLostLaterIsToldAtTheEndAndFailsTheRun) {
  struct Case {
    const char* args;
    const char* prefix;  // for the shell that starts the program
    const char* told;
    const char* then = "";  // what follows the run's id in a map's name
  };
  // The menu reads a part; the command blank-checks one. A 2764's map takes more than 1 KB.
  const Case cases[] = {
      {"--keys keys --log /dev/full", "",
       "eprom: cannot write the log file \"/dev/full\": No space left on device"},
      {"--keys keys --trace /dev/full", "", "eprom: cannot write the trace file \"/dev/full\""},
      {"--keys keys --screen /dev/full", "", "eprom: cannot write the screen file \"/dev/full\""},
      {"--keys keys --map maps", "ulimit -f 1; ", "eprom: cannot write the map \"maps/",
       "-001-read.png\": File too large\n"},
      {"blank -t 2764 --socket part.bin -q --log /dev/full", "",
       "eprom: cannot write the log file \"/dev/full\": No space left on device"},
      {"blank -t 2764 --socket part.bin -q --trace /dev/full", "",
       "eprom: cannot write the trace file \"/dev/full\""},
      {"blank -t 2764 --socket part.bin -q --map maps", "ulimit -f 1; ",
       "eprom: cannot write the map \"maps/", "-001-blank-check.png\": File too large\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir.file("keys"), "m<Enter>q");
    write_file(dir.file("part.bin"), std::string(0x2000, '\xFF'));
    std::filesystem::create_directory(dir.file("maps"));
    // Both names are written for every case, so the menu's read and the command's blank check each
    // find older maps beside the one they fail to write. The count of two files at the end proves
    // that no partial map stays behind.
    for (const char* name : {"maps/001-read.png", "maps/001-blank-check.png"})
      write_file(dir.file(name), "the last run's picture");
    const BinaryRun run = run_binary(c.args, dir.path(), c.prefix);
    EXPECT_EQ(run.status, 2) << c.args << ": " << run.out;
    EXPECT_EQ(run.out.rfind(c.told, 0), 0u) << c.args << ": " << run.out;
    if (*c.then != '\0') {
      // The id follows the fixed text. Its time, such as 20250101T000000Z, is 16 characters and a
      // dash comes next, so a search from 17 on finds the dash after the number. What is cut out
      // is the time and the number, without the hex digits that end the id.
      const std::size_t id = std::strlen(c.told);
      EXPECT_TRUE(std::regex_match(run.out.substr(id, run.out.find('-', id + 17) - id),
                                   std::regex(R"(\d{8}T\d{6}Z-\d+)")))
          << run.out;
      EXPECT_TRUE(run.out.ends_with(c.then)) << run.out;
    }
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "told once: " << run.out;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("maps"))) {
      EXPECT_EQ(read_file(entry.path()), "the last run's picture")
          << c.args << ": the old maps are kept whole, and no part of the new one is left";
      ++files;
    }
    EXPECT_EQ(files, 2) << c.args;
  }
}

// A record with as many cells as a record can name: its line is over 8 KB.
JobRecord large_record(uint32_t sequence) {
  JobRecord r;
  r.sequence = sequence;
  r.key = 'v';
  r.outcome = Outcome::kMismatch;
  Mismatches m;
  m.count = 0x2000;
  // Each cell gets its own address from 0x1000 up. The buffer byte is the low byte of `a`, so it
  // would start again at 0 after 255.
  for (uint32_t a = 0; a < Mismatches::kFirstCells; ++a)
    m.first.push_back({0x1000 + a, 0xFF, static_cast<uint8_t>(a)});
  r.mismatch = m;
  return r;
}

// Each thread opens the log through a RecordOutputs of its own, as separate programs would, so
// nothing but the way a line is written to the file keeps the lines apart.
TEST(RecordFiles, ProgramsLoggingToOneFileAtOnceKeepEachOthersLinesWhole) {
  ScratchDir dir;
  const std::string log = dir.file("log.jsonl");
  constexpr int kWriters = 8;
  constexpr uint32_t kRecords = 40;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&log] {
      RecordOutputs outputs;
      // A writer that cannot open the log just returns; the count of lines after the join then
      // falls short of 8 * 40 = 320 and fails the test.
      if (!outputs.open(log, std::nullopt)) return;
      for (uint32_t i = 1; i <= kRecords; ++i) outputs.write(large_record(i));
      outputs.finish();
    });
  }
  for (std::thread& t : writers) t.join();
  // The test means something only if a line is larger than the usual stream buffers, where it
  // could go out in several writes with another writer's bytes between them.
  ASSERT_GT(record_json(large_record(1)).size(), 8192u);
  std::ifstream in(log);
  std::vector<int> seen(kRecords + 1, 0);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    // With exceptions turned off, parse() gives back a discarded value for a torn line, so the
    // failure can name the line.
    const json parsed = json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "line " << lines + 1 << " is torn";
    // Sequence numbers start at 1, so entry 0 stays unused. at() throws on a number past 40
    // instead of writing outside the vector.
    ++seen.at(parsed["sequence"].get<uint32_t>());
  }
  EXPECT_EQ(lines, kWriters * static_cast<int>(kRecords));
  for (uint32_t i = 1; i <= kRecords; ++i) EXPECT_EQ(seen[i], kWriters) << "record " << i;
}

TEST(RecordFiles, ALineCutShortLosesItselfAndNoOther) {
  ScratchDir dir;
  write_file(dir.file("part.bin"), std::string(0x2000, '\xFF'));
  std::string image(0x2000, '\0');
  // As 7 is odd, the values go through all 256 bytes in every 256 addresses, and just one of them,
  // at offset 146, is the FF of the blank part. So 8160 of the 8192 cells differ, far more than
  // the line lists.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 1);
  write_file(dir.file("image.bin"), image);
  const std::string blank = "blank -t 2764 --socket part.bin -q --log log.jsonl";
  ASSERT_EQ(run_binary(blank, dir.path()).status, 0);
  // The verify's line (256 cells that differ, over 8 KB) meets the file size limit half-way.
  const BinaryRun cut = run_binary("verify -t 2764 --socket part.bin -q --log log.jsonl image.bin",
                                   dir.path(), "ulimit -f 8; ");
  EXPECT_NE(cut.out.find("eprom: cannot write the log file \"log.jsonl\": a line was written "
                         "only in part"),
            std::string::npos)
      << cut.out;
  // This run has no size limit. It finds a log that ends in the middle of a line and has to begin
  // its own on a new one.
  ASSERT_EQ(run_binary(blank, dir.path()).status, 0);

  std::ifstream in(dir.file("log.jsonl"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three lines mean that the cut one was closed off before the next was added; had the last run
  // written straight on, its record would be joined to the fragment and both would be lost.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(json::parse(lines[0])["pass"], "blank-check");
  EXPECT_TRUE(json::parse(lines[1], nullptr, false).is_discarded()) << "the lost line";
  EXPECT_EQ(json::parse(lines[2])["pass"], "blank-check") << "the next run's line is whole";
}

// What is valid UTF-8 comes back unchanged, and any other byte becomes the character of that
// number: FF comes back as C3 BF. Overlong forms, surrogates and a sequence cut off at the end
// count as invalid, and each of their bytes is converted on its own.
TEST(RecordJson, StringsParseBackAsTheyWere) {
  struct Case {
    std::string text;
    std::string parsed;  // as a JSON parser gives it back (UTF-8)
  };
  for (const Case& c : {
           Case{"plain", "plain"},
           Case{"quote \" and \\ back", "quote \" and \\ back"},
           Case{"line\nend\r\ttab", "line\nend\r\ttab"},
           Case{std::string("nul\0bell\a\x1f\x7f", 11), std::string("nul\0bell\a\x1f\x7f", 11)},
           Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe",
                "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe"},
           // Not UTF-8: each such byte is taken as Latin-1.
           Case{"bad \xff\xfe end", "bad \xc3\xbf\xc3\xbe end"},
           Case{"cut \xe2\x82", "cut \xc3\xa2\xc2\x82"},
           Case{"overlong \xc0\xaf", "overlong \xc3\x80\xc2\xaf"},
           Case{"surrogate \xed\xa0\x80", "surrogate \xc3\xad\xc2\xa0\xc2\x80"},
       }) {
    const std::string encoded = record_line(RecordJson{{"text", utf8_text(c.text)}});
    SCOPED_TRACE(encoded);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    // Control characters, DEL and everything above 7E must be escaped, so that one record stays
    // one line whatever a file name holds.
    EXPECT_TRUE(std::all_of(encoded.begin(), encoded.end(), [](char ch) {
      return ch >= 0x20 && ch < 0x7F;
    })) << "one line of printable ASCII";
    const json parsed = json::parse(encoded);
    EXPECT_EQ(parsed["text"].get<std::string>(), c.parsed);
  }
}

}  // namespace
// The menu's operations that did nothing are not logged as done: a key that is no type's, an
// algorithm screen left with Esc, a file that holds nothing to program.
TEST(RecordFiles, AnOperationThatDidNothingIsLoggedSo) {
  struct Case {
    const char* keys;
    const char* key;
    const char* outcome;
    const char* reason;  // empty: none
  };
  // Each abandoned key is paired with a run where the same key does its work, so a reason given on
  // every line would fail too. In "a\x1bq" the escape ends before the q because q is no hex digit.
  const Case cases[] = {
      {"sz q", "s", "abandoned", "no type chosen: the key was no type's"},
      {"s6q", "s", "ok", ""},
      {"a\x1bq", "a", "abandoned", "no algorithm chosen"},
      {"asq", "a", "ok", ""},
      {"kempty.bin<Enter>q", "k", "file-error",
       "the file empty.bin is empty: nothing was loaded or programmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScratchDir dir;
    write_file(dir.file("keys"), c.keys);
    write_file(dir.file("empty.bin"), "");
    const BinaryRun run = run_binary("--keys keys --log log.jsonl", dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
    // The "q" that ends the run is not logged, so the single line belongs to the operation under
    // test.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["key"], c.key);
    EXPECT_EQ(lines[0]["outcome"], c.outcome);
    if (*c.reason != '\0')
      EXPECT_EQ(lines[0]["reason"], c.reason);
    else
      EXPECT_FALSE(lines[0].contains("reason"));
  }
}

// A program of a sparse image pulses it in runs, one pass each, and gives one map of them all,
// the cells it left alone because the part held them already drawn as such.
TEST(RecordFiles, AProgramInRunsGivesOneMapWithTheHeldCells) {
  ScratchDir dir;
  // The part holds 0x5A at 0x000-0x0FF already; the image asks for it there, at 0x400-0x4FF
  // and at 0x1000-0x10FF.
  std::string part(0x2000, '\xFF');
  // The first of the image's three blocks is in the part already and needs no pulses, which leaves
  // two runs to program.
  std::fill_n(part.begin(), 0x100, '\x5A');
  write_file(dir.file("part.bin"), part);
  std::string hex;
  for (const uint32_t first : {0x000u, 0x400u, 0x1000u})
    for (uint32_t a = first; a < first + 0x100; a += 0x10) {
      char line[64];
      // The sum covers the length, both address bytes, the type 00 and sixteen bytes of 5A. For
      // address 0x400 it is 0x10 + 4 + 0 + 0x5A0 = 0x5B4, and the checksum is 0x100 - 0xB4 = 4C.
      // The last mask turns 0x100 into 00 when the low byte is zero.
      uint32_t sum = 0x10 + (a >> 8) + (a & 0xFF) + 0x10 * 0x5A;
      std::snprintf(line, sizeof line, ":10%04X00", a);
      hex += line;
      for (int i = 0; i < 16; ++i) hex += "5A";
      std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
      hex += line;
    }
  hex += ":00000001FF\n";
  write_file(dir.file("img.hex"), hex);
  const BinaryRun run = run_binary(
      "program -t 2764 --socket part.bin img.hex --map maps --log log.jsonl -q", dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  int programming_maps = 0;
  std::string map;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("maps")))
    if (entry.path().string().find("-programming.png") != std::string::npos) {
      ++programming_maps;
      map = entry.path().string();
    }
  EXPECT_EQ(programming_maps, 1) << "one map for the two runs of pulses";
  int passes = 0;
  for (const json& line : log_lines(dir.file("log.jsonl")))
    if (line["pass"] == "programming") ++passes;
  // The two passes are those at 0x400 and 0x1000; the held block at 0x000 gets none, and the map
  // is the only place here where it is looked for.
  EXPECT_EQ(passes, 2) << "each run keeps its line in the log";
  const Picture p = read_png(map);
  EXPECT_EQ(cell_of_2764(p, 0x080), cell_colour(CellState::kHeld));
  // These two cells belong to different runs, so finding both in one picture shows that the second
  // run was added to the first one's map.
  EXPECT_EQ(cell_of_2764(p, 0x480), cell_colour(static_cast<CellState>(1)));
  EXPECT_EQ(cell_of_2764(p, 0x1080), cell_colour(static_cast<CellState>(1)));
  EXPECT_EQ(cell_of_2764(p, 0x0800), cell_colour(CellState::kUntouched)) << "no data there";
}

}  // namespace eprom::testing
