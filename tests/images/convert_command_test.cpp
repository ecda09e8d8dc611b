// eprom convert IMAGE OUT: an image read as the commands read it and written as read writes a
// part, with no card; what cannot be read or written is refused with status 2 and OUT kept.

#include <gtest/gtest.h>

#include <string>

#include "host/binary.h"
#include "images/records.h"

namespace eprom::testing {
namespace {

// Byte i is the low byte of i * 13 + (i >> 8). The multiplier alone would repeat every 256 bytes;
// the shift moves each page by one, so byte 0x100 is 0x01 where byte 0 is 0x00, and pages swapped
// or written twice do not compare equal.
std::string some_code(uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 13 + (i >> 8));
  return s;
}

// Writing OUT from a raw image gives what read writes of a part that holds the same bytes,
// whatever the format; and converting it back gives the bytes again.
TEST(ConvertCommand, WritesWhatReadWritesAndReadsItBack) {
  // Options come first and OUT is the last word, because the code below splits an entry at its
  // last space.
  const char* const outputs[] = {"out.hex",
                                 "out.s19",
                                 "out.s28",
                                 "out.s37",
                                 "out.srec",
                                 "--offset 0xE000 out.hex",
                                 "--offset 0xFFFF0000 out.mot",
                                 "--format ihex out.img"};
  for (const char* out : outputs) {
    SCOPED_TRACE(out);
    ScratchDir dir;
    const std::string code = some_code(0x2000);
    write_file(dir.file("code.bin"), code);
    // With no space in the entry, rfind gives npos, and npos + 1 wraps to 0, so the whole entry is
    // the name.
    const std::string written = std::string(out).substr(std::string(out).rfind(' ') + 1);
    ASSERT_EQ(
        run_binary(std::string("read -q -t 2764 --socket code.bin ") + out, dir.path()).status, 0);
    // Kept in memory before convert runs, since convert writes to the same name.
    const std::string by_read = read_file(dir.file(written));
    const BinaryRun convert = run_binary(std::string("convert code.bin ") + out, dir.path());
    ASSERT_EQ(convert.status, 0) << convert.out;
    EXPECT_TRUE(read_file(dir.file(written)) == by_read);
    // Only --offset is carried to the way back, with its trailing space: "--offset 0xE000 out.hex"
    // gives "--offset 0xE000 ". Writing adds the offset and reading takes it off, so the code is
    // at 0 again in back.bin. A --format entry is dropped: out.img has to be known as HEX without
    // being told.
    const std::string offset = std::string(out).find("--offset") == std::string::npos
                                   ? ""
                                   : std::string(out).substr(0, std::string(out).rfind(' ') + 1);
    const BinaryRun back = run_binary("convert -q " + offset + written + " back.bin", dir.path());
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_TRUE(read_file(dir.file("back.bin")) == code);
  }
}

TEST(ConvertCommand, PlacesTheDataAsTheCommandsReadIt) {
  // Data at 0x10, 0x11 and 0x14 only. The range 0x10-0x14 is five bytes, three of them data, while
  // a raw file, which starts at 0, takes 0x14 + 1 = 21 bytes.
  const std::string gap =
      intel_record(0x00, 0x0010, {1, 2}) + intel_record(0x00, 0x0014, {3}) + intel_end();
  // Two bytes at 0xE000. Without --offset a raw OUT has 57344 bytes of FF before them, 57346 in
  // all; with --offset 0xE000 it has just the two.
  const std::string high = intel_record(0x00, 0xE000, {0xAA, 0xBB}) + intel_end();
  const struct {
    const char* args;  // after "convert", standard input from in.hex
    const char* file;  // OUT; empty: standard output, which the verdict follows
    std::string image;
    std::string out;  // what OUT holds
    const char* says;
  } cases[] = {
      // A raw file holds the buffer from 0, the gaps as FF; HEX holds the data's range.
      {"in.hex out.bin", "out.bin", gap, std::string(16, '\xFF') + "\x01\x02\xFF\xFF\x03",
       "in.hex to \"out.bin\": 0x0000-0x0014, 21 bytes (3 with data, gaps as FF)\n  Intel HEX to "
       "raw"},
      {"in.hex --format ihex -", "", gap,
       intel_record(0x00, 0x0010, {1, 2, 0xFF, 0xFF, 3}) + intel_end(), "Intel HEX to Intel HEX"},
      {"in.hex --format s19 -", "", gap,
       s_record(0, 0, {}) + s_record(1, 0x0010, {1, 2, 0xFF, 0xFF, 3}) + s_record(9, 0, {}),
       "to standard output: 0x0010-0x0014, 5 bytes (3 with data, gaps as FF)\n  Intel HEX to "
       "S-records (S1)"},
      // --offset takes IMAGE's addresses to the buffer's and the buffer's to OUT's.
      {"--offset 0xE000 in.hex out.bin", "out.bin", high, "\xAA\xBB", "0x0000-0x0001, 2 bytes"},
      {"--offset 0xE000 in.hex out.s19", "out.s19", high,
       s_record(0, 0, {}) + s_record(1, 0xE000, {0xAA, 0xBB}) + s_record(9, 0, {}),
       "in.hex to \"out.s19\": 0xE000-0xE001, 2 bytes\n  Intel HEX to S-records (S1)"},
      {"--offset 0x100 in.bin out.hex", "out.hex", "\x11\x22",
       intel_record(0x00, 0x0100, {0x11, 0x22}) + intel_end(),
       "in.bin to \"out.hex\": 0x0100-0x0101, 2 bytes\n  raw to Intel HEX"},
      {"- out.bin", "out.bin", high, std::string(0xE000, '\xFF') + "\xAA\xBB",
       "standard input to \"out.bin\": 0x0000-0xE001, 57346 bytes (2 with data"},
      {"--truncate in.bin out.bin", "out.bin", std::string(0x10001, 'x'), std::string(0x10000, 'x'),
       "0x0000-0xFFFF, 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    // Both names get the row's image, and args picks the one to read.
    for (const char* name : {"in.hex", "in.bin"}) write_file(dir.file(name), c.image);
    const BinaryRun run = run_binary(std::string("convert ") + c.args, dir.path(), "", "in.hex");
    ASSERT_EQ(run.status, 0) << run.out;
    // On standard output the image and the verdict arrive as one string, so the expected length
    // cuts it: what comes before is compared here, what follows is searched for the message below.
    const std::string out =
        *c.file == '\0' ? run.out.substr(0, c.out.size()) : read_file(dir.file(c.file));
    EXPECT_TRUE(out == c.out) << out;
    const std::string verdict = *c.file == '\0' ? run.out.substr(c.out.size()) : run.out;
    EXPECT_NE(verdict.find(c.says), std::string::npos) << verdict;
  }
}

// Refused with status 2 and the reason, OUT as it was.
TEST(ConvertCommand, RefusesWhatTheCommandsRefuseAndKeepsOut) {
  const std::string bad_sum = intel_record(0x00, 0, {1}) + ":0100010002FF\n" + intel_end();
  // Two rows turn on address arithmetic. The type 04 record {0, 1} sets the upper half of the
  // address to 1, so the byte after it belongs at 0x10000, one past the buffer. And 0x2000 bytes
  // from 0xF000 end at 0xF000 + 0x2000 - 1 = 0x10FFF, more than the two address bytes of S1 can
  // hold.
  const struct {
    const char* args;  // after "convert"
    std::string image;
    const char* says;
  } cases[] = {
      {"in.hex out.bin", bad_sum, "in.hex:2: checksum error"},
      {"in.hex out.bin", intel_record(0x00, 0, {1}), "no end-of-file record"},
      {"in.hex out.bin", intel_end(), "in.hex: the image holds no data"},
      {"in.hex out.bin", intel_record(0x04, 0, {0, 1}) + intel_record(0x00, 0, {1}) + intel_end(),
       "in.hex:2: data at 0x10000 lies outside the buffer"},
      {"in.bin out.bin", std::string(0x10001, 'x'),
       "do not fit the buffer (65536 bytes); --truncate"},
      {"--offset 0x10 in.bin out.bin", "code", "--offset goes with HEX and S-record files"},
      {"--format s19 --offset 0xF000 in.bin out.bin", std::string(0x2000, 'x'),
       "puts the end of the image at 0x10FFF, past 0xFFFF"},
      {"missing.hex out.bin", "", "cannot read the image \"missing.hex\""},
      {"in.hex no/such/out.bin", intel_record(0x00, 0, {1}) + intel_end(), "cannot be made"},
      {"in.hex /dev/full", intel_record(0x00, 0, {1}) + intel_end(),
       "cannot write \"/dev/full\": No space left on device"},
      {"in.hex", "", "\"convert\" needs IMAGE and OUT"},
      {"-t 2764 in.hex out.bin", "", "--type does not go with \"convert\""},
      {"--socket s.bin in.hex out.bin", "", "--socket does not go with \"convert\""},
      {"in.hex out.bin extra", "", "\"convert\" does not take \"extra\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    for (const char* name : {"in.hex", "in.bin"}) write_file(dir.file(name), c.image);
    // OUT exists beforehand with known contents, so a run that opens or empties it before finding
    // the fault is caught by the last check.
    write_file(dir.file("out.bin"), "old");
    const BinaryRun run = run_binary(std::string("convert ") + c.args, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // Checked in the rows that name another OUT or none as well: a refused command leaves this
    // file alone too.
    EXPECT_EQ(read_file(dir.file("out.bin")), "old");
  }
}

}  // namespace
}  // namespace eprom::testing
