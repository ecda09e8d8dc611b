// The commands' verdicts as a user reads them: what the record knows of the part beyond "ok",
// programming that leaves alone what the part holds already, and lines that fit a terminal.

#include "commands/verdict.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"
#include "images/image_formats.h"

namespace eprom::testing {
namespace {

// Drives the built program as a user would and checks what it prints, then tests the line breaker
// on its own. The first table gives each command a socket file and an image, undoes the wrapping
// of the output, and compares phrases, exit status, the port trace and the socket file afterwards.
// The second table looks at the raw output instead, since there the width of each printed line is
// the point. The last test calls fit_line directly with small widths. Each command case gets its
// own scratch directory, so no socket or trace carries over to the next.
std::string erased(uint32_t size) { return std::string(size, '\xFF'); }

// `code` at the start of an erased part of `size` bytes.
std::string part_holding(const std::string& code, uint32_t size) {
  // `code` must not be longer than `size`: the subtraction is unsigned and would wrap to a huge
  // count. With 0x1000 bytes of code in a 0x8000 part, 0x7000 bytes of FF follow.
  return code + erased(size - static_cast<uint32_t>(code.size()));
}

// The rows below fill these members by position, so a new member goes at the end or into every
// row.
struct VerdictCase {
  const char* name;
  std::string socket;  // the socket file's contents; empty: an erased part
  std::string args;    // after "eprom", with image.bin holding `image`
  std::string image;
  // In this table only the verify that finds differing cells expects 1; a read that merely remarks
  // on a blank or repeating part still expects 0.
  int status;
  std::vector<std::string> says;  // in the verdict, as it reads unwrapped
  // Must not be empty: find("") succeeds at position 0, which would fail the case.
  const char* never;              // nowhere in the output
  bool pulses;                    // whether the trace holds a program pulse
};

TEST(Verdicts, SayWhatTheRecordKnowsOfThePart) {
  // 4096 bytes, so a 27256 holding this code is FF from 0x1000 up. Its two halves differ, which is
  // why that read expects a plain "ok" with no remark on repeats.
  const std::string code = varied_bytes(0x1000);
  // The repeat cases differ in how far the repeat goes. A 2764 read as a 27256 shows its 0x2000
  // bytes four times, so the 8 KB remark is due; with A14 held low only 0x4000-0x7FFF copies
  // 0x0000-0x3FFF, so "every" must not appear. In the slow-cell case 4095 bytes at 1 pulse and 1
  // at 3 make 4098 pulses, two more than the plain case, and the time still shows as 3.20 s.
  const std::vector<VerdictCase> cases = {
      {"a read of an erased part",
       "",
       "read -t 27256 --chip 27256 out.bin",
       "",
       0,
       {"CRC-32 1B43EABD, ", " s blank: an erased part, or no part in the socket\n"},
       ": ok",
       false},
      {"a read of code",
       part_holding(code, 0x8000),
       "read -t 27256 --chip 27256 out.bin",
       "",
       0,
       {"read 27256: 0x0000-0x7FFF, 32768 bytes, CRC-32 ", ": ok\n"},
       "repeat",
       false},
      {"a 2764 read as a 27256",
       varied_bytes(0x2000),
       "read -t 27256 --chip 2764 out.bin",
       "",
       0,
       {" s the upper half repeats the lower: a smaller part than a 27256, or A14 not "
        "connected; the contents repeat every 8 KB, as a 2764 would\n"},
       ": ok",
       false},
      {"a 27256 read as a 27512",
       varied_bytes(0x8000),
       "read -t 27512 --chip 27256 out.bin",
       "",
       0,
       {"the upper half repeats the lower: a smaller part than a 27512, or A15 not connected\n"},
       ": ok",
       false},
      {"A14 held low",
       varied_bytes(0x8000),
       "read -t 27256 --chip 27256,stuck=A14:0 out.bin",
       "",
       0,
       {"the upper half repeats the lower: a smaller part than a 27256, or A14 not connected\n"},
       "every",
       false},
      {"A3 held high",
       varied_bytes(0x8000),
       "read -t 27256 --chip 27256,stuck=A3:1 out.bin",
       "",
       0,
       {"the contents repeat across A3: that line stuck or not connected\n"},
       "upper half",
       false},
      {"a verify of an erased part",
       "",
       "verify -t 27256 --chip 27256 image.bin",
       code,
       1,
       {"eprom: verify 27256 with image.bin: ", " cells differ first 0x0000 (part FF, image ",
        "blank: an erased part, or no part in the socket\n"},
       ": ok",
       false},
      {"programming in the card's seconds",
       "",
       "program -t 27256 --chip 27256 image.bin",
       code,
       0,
       {"program 27256: image 0x0000-0x0FFF, 4096 bytes: ok Intelligent, 4096 pulsed in 1 run, ",
        " s pulse time 3.20 s; bytes 4096 at 1 pulse\n"},
       "counts",
       true},
      {"a cell that takes three pulses",
       "",
       "program -t 27256 --chip 27256,slow=0x0123:0x800 image.bin",
       code,
       0,
       {"pulse time 3.20 s; bytes 4095 at 1 pulse, 1 at 3\n"},
       "counts",
       true},
      {"the counts in --json",
       "",
       "program -t 27256 --chip 27256 --json image.bin",
       code,
       0,
       {"\"counts\":1327104,"},
       "pulse time",
       true},
      {"a part that holds the image already",
       part_holding(code, 0x8000),
       "program -t 27256 --chip 27256 image.bin",
       code,
       0,
       {"program 27256: the part holds the image already: nothing pulsed image 0x0000-0x0FFF, "
        "4096 bytes: ok\n"},
       "verify 27256",
       false},
      {"a part that holds half the image",
       part_holding(code.substr(0, 0x800), 0x8000),
       "program -t 27256 --chip 27256 image.bin",
       code,
       0,
       {"Intelligent, 2048 pulsed in 1 run, 2048 held already, ",
        "verify 27256: 0x0000-0x0FFF, 4096 bytes"},
       "nothing pulsed",
       true},
      {"--all over the same image",
       part_holding(code, 0x8000),
       "program -t 27256 --chip 27256 --all image.bin",
       code,
       0,
       {"Intelligent, 4096 pulsed in 1 run, ", "verify 27256: 0x0000-0x0FFF"},
       "held already",
       true},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Both options are added to every case because the checks below read the two files back from
    // the scratch directory.
    const BinaryRun run = run_with_files(dir, c.args + " --socket socket.bin --trace trace",
                                         {{"socket.bin", c.socket}, {"image.bin", c.image}});
    EXPECT_EQ(run.status, c.status) << run.out;
    // The expected phrases are written without line breaks, so a change in where the program wraps
    // does not fail them.
    const std::string text = unwrapped(run.out);
    for (const std::string& says : c.says) EXPECT_NE(text.find(says), std::string::npos) << text;
    EXPECT_EQ(text.find(c.never), std::string::npos) << text;
    // Compared in both directions: a part that holds the image already must show no pulse at the
    // port, whatever the verdict says, and a programming run must show one.
    EXPECT_EQ(read_file(dir.file("trace")).find("OUT 317 06") != std::string::npos, c.pulses);
    // Programming changes the part, and an empty `socket` gives no starting contents to compare
    // with, so both are left out.
    if (!c.pulses && !c.socket.empty()) {
      // EXPECT_TRUE on the comparison keeps 32 KB of binary data out of the failure message, which
      // EXPECT_EQ would print.
      EXPECT_TRUE(read_file(dir.file("socket.bin")) == c.socket) << "the part as it was";
    }
  }
}

// An Intel HEX file of `code`, less a record in every 64: an image with gaps.
std::string hex_with_gaps(const std::string& code) {
  // Each Intel HEX data record carries its own address, so a dropped record leaves a hole and does
  // not shift the bytes after it.
  const std::string whole =
      format_image(std::vector<uint8_t>(code.begin(), code.end()), ImageFormat::kIntel, 0);
  std::istringstream lines(whole);
  std::string text;
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    if (n % 64 != 1 || line.rfind(":10", 0) != 0) text += line + "\n";
  return text;
}

TEST(Verdicts, EveryLineFitsEightyColumns) {
  // The longest type names, the highest addresses, five-digit counts and a long file name.
  const std::string image = "firmware-release-candidate-2026-12-25.hex";
  const std::string code = varied_bytes(0x10000);
  // The rows aim at long verdicts, failures included. In "needs erasing" the lower half of the
  // part is 00, and programming can only turn 1 bits into 0, so the image cannot go in.
  const struct {
    const char* name;
    std::string socket;
    std::string args;  // with `image` holding `contents`
    std::string contents;
  } cases[] = {
      {"read", code, "read -t 27512 out.bin", ""},
      {"read of an erased part", "", "read -t 27512 out.bin", ""},
      {"read of a smaller part", varied_bytes(0x2000), "read -t 27512 --chip 2764 out.bin", ""},
      {"read with an address line held", code.substr(0, 0x8000),
       "read -t 27256A --chip 27256A,stuck=A3:1,stuck=A9:0 out.bin", ""},
      {"blank", "", "blank -t 27256A", ""},
      {"not blank", code, "blank -t 27512", ""},
      {"verify", code, "verify -t 27512 " + image, hex_with_gaps(code)},
      {"verify with a data line held", code, "verify -t 27512 --chip 27512,stuck=D4:1 " + image,
       hex_with_gaps(code)},
      {"verify with an address line held", code,
       "verify -t 27512 --chip 27512,stuck=A15:1 " + image, hex_with_gaps(code)},
      {"verify of an erased part", "", "verify -t 27512 " + image, hex_with_gaps(code)},
      {"program with gaps and slow cells", "",
       "program -t 27512 --chip 27512,slow=0-0xFFFF:0x5100 " + image, hex_with_gaps(code)},
      {"program Standard", "", "program -t 27512 --algorithm standard " + image,
       hex_with_gaps(code)},
      {"program what the part holds", code, "program -t 27512 " + image, hex_with_gaps(code)},
      {"needs erasing", erased(0x10000).replace(0, 0x8000, 0x8000, '\0'),
       "program -t 27512 " + image, hex_with_gaps(code)},
      {"needs erasing in one bit", "", "program -t 27512 --chip 27512,stuck=D6:0 " + image,
       hex_with_gaps(code)},
      {"programming failed", "", "program -t 27512 --chip 27512,dead=0xFFF0 " + image,
       hex_with_gaps(code)},
      {"list", code.substr(0, 0x8000), "list -t 27256A --printer printed.txt", ""},
      {"list to a printer not on line", code, "list -t 27512 --printer no/such/dir/p.txt", ""},
      {"checksum", "", "checksum " + image, hex_with_gaps(code)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // An erased part is given here by writing no socket file at all, unlike the first table, which
    // passes an empty string for it.
    if (!c.socket.empty()) write_file(dir.file("socket.bin"), c.socket);
    if (!c.contents.empty()) write_file(dir.file(image), c.contents);
    const BinaryRun run = run_binary(c.args + " --socket socket.bin", dir.path());
    // Many of these verdicts are failures on purpose, so the exact status is left open and only 2
    // is ruled out.
    EXPECT_NE(run.status, 2) << run.out;
    // Without this a command that prints nothing would pass, as the loop below would have no line
    // to measure.
    EXPECT_FALSE(run.out.empty());
    std::istringstream lines(run.out);
    // getline removes the line feed, so exactly 80 characters still pass.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(Verdicts, LongLinesBreakAtSpacesAfterPunctuationWherePossible) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    std::string line;
    // `first` is the width of the first line, `rest` that of every later one. With 8 and 5, "aa bb
    // cc" fills the first line exactly and "dd ee" the second.
    std::size_t first, rest;
    Lines lines;
  } cases[] = {
      {"fits", "read 2764: ok", 13, 10, {"read 2764: ok"}},
      {"after the comma", "aaaa bbb, cc dd", 13, 13, {"aaaa bbb,", "cc dd"}},
      {"a comma too early keeps the line full", "a, bbbbbbbb cc", 12, 12, {"a, bbbbbbbb", "cc"}},
      {"the narrower later lines", "aa bb cc dd ee", 8, 5, {"aa bb cc", "dd ee"}},
      {"a word longer than the line stands whole",
       "see /a/very/long/name.hex: ok",
       8,
       8,
       {"see", "/a/very/long/name.hex:", "ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The space at a break is dropped. In "aaaa bbb, cc dd" at 13, "aaaa bbb, cc" would fit with
    // 12 characters, yet the break goes back to the comma; in "a, bbbbbbbb cc" at 12 the comma
    // would leave a line of 2, so the later space wins. The 22-character path exceeds its width of
    // 8 and is kept in one piece.
    const Lines lines = fit_line(c.line, c.first, c.rest);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace eprom::testing
