// eprom identify, eprom compare and read --dat as a user runs them: what they print, their
// statuses, and that a bad catalogue is refused before the card is touched.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "host/binary.h"
#include "images/records.h"

namespace eprom::testing {
namespace {

// The length comes from the iterators, so zero bytes in an image do not cut the text short.
std::string text_of(const Bytes& b) { return {b.begin(), b.end()}; }

// Works on its own copy and gives it back. The bound i + 1 < size leaves the last byte of an odd
// length in place and does nothing for an empty image.
Bytes swapped_pairs(Bytes b) {
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// A raw image as Intel HEX, 16 bytes a record.
std::string as_intel_hex(const Bytes& b) {
  // The image's length must be a multiple of 16, as each record takes 16 bytes without looking for
  // the end, and at most 64 KB, as the address has four digits and no extended address record is
  // written.
  std::string text;
  char line[64];
  for (std::size_t at = 0; at < b.size(); at += 16) {
    // The checksum covers the count, both address bytes, the type (00, so it adds nothing) and the
    // data. At 0x0120 it starts as 0x10 + 0x01 + 0x20 = 0x31.
    unsigned sum = 16 + (at >> 8) + (at & 0xFF);
    int n = std::snprintf(line, sizeof line, ":10%04X00", static_cast<unsigned>(at));
    for (std::size_t i = 0; i < 16; ++i) {
      n += std::snprintf(line + n, sizeof line - n, "%02X", b[at + i]);
      sum += b[at + i];
    }
    // The last byte brings the record's sum to 0 modulo 256. The outer mask matters when the sum's
    // low byte is already 0: 0x100 would otherwise print three digits.
    std::snprintf(line + n, sizeof line - n, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\n";
}

class ArchiveCommands : public ::testing::Test {
 protected:
  // The files are written afresh for each test, since gtest makes a new fixture object every time.
  // other.bin is as long as both catalogue ROMs, 0x2000 bytes, so its size alone cannot rule it
  // out.
  void SetUp() override {
    write_file(dir_.file("rom.bin"), text_of(rom_));
    write_file(dir_.file("rom.hex"), as_intel_hex(rom_));
    write_file(dir_.file("low.bin"), text_of(low_));
    write_file(dir_.file("high.bin"), text_of(high_));
    write_file(dir_.file("other.bin"), text_of(code_bytes(0x2000, 7)));
    write_file(dir_.file("swapped.bin"), text_of(swapped_pairs(rom_)));
    // low_ goes first, which makes low.bin the lower half of board.u1 and high.bin the upper.
    Bytes whole = low_;
    whole.insert(whole.end(), high_.begin(), high_.end());
    write_file(dir_.file("set.xml"),
               xml_dat({{"invaders", "invaders.h", rom_}, {"board", "board.u1", whole}}));
    // 16 bytes at 0x40000: more than the room a file of its size is first read in.
    write_file(dir_.file("high.hex"),
               intel_record(0x04, 0, {0x00, 0x04}) +
                   intel_record(0x00, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) +
                   intel_end());
    write_file(dir_.file("bad.dat"), "game (\n name g\n rom ( name a size 12k crc 0 )\n)\n");
  }
  // The scratch directory goes along with the arguments, so the cases name their files without a
  // path.
  BinaryRun run(const std::string& args) { return run_binary(args, dir_.path()); }

  ScratchDir dir_;
  Bytes rom_ = code_bytes(0x2000, 1);
  Bytes low_ = code_bytes(0x1000, 2);
  Bytes high_ = code_bytes(0x1000, 3);
};

// Status 0 means that every image was found, 1 that at least one was not, and 2 that the command
// could not do its work. high.hex counts as 262160 bytes because its 16 bytes end at 0x40010,
// though the file itself is tiny.
TEST_F(ArchiveCommands, IdentifyTellsEachImageAndItsStatus) {
  const struct {
    const char* args;
    int status;
    const char* out;  // how the output starts
  } cases[] = {
      {"identify rom.bin --dat set.xml", 0,
       "rom.bin: exactly \"invaders.h\" of \"invaders\" (set.xml:4): size,"},
      {"identify rom.hex --dat set.xml", 0, "rom.hex: exactly \"invaders.h\""},
      {"identify --format raw rom.bin --dat set.xml --dat set.xml", 0,
       "rom.bin: exactly \"invaders.h\""},
      {"identify low.bin high.bin --dat set.xml", 0,
       "low.bin: partly: the lower half of \"board.u1\" of \"board\" (set.xml:7),"},
      {"identify other.bin --dat set.xml", 1, "other.bin: no ROM of the catalogues (8192 bytes,"},
      {"identify high.hex --dat set.xml", 1, "high.hex: no ROM of the catalogues (262160 bytes,"},
      {"identify rom.bin other.bin --dat set.xml", 1, "rom.bin: exactly"},
      {"identify -q other.bin --dat set.xml", 1, ""},
      {"identify rom.bin --dat bad.dat", 2, "eprom: bad.dat:3: size \"12k\" is not a number\n"},
      {"identify rom.bin", 2, "eprom: \"identify\" looks the images up in ROM catalogues"},
      {"identify rom.bin --dat missing.xml", 2, "eprom: missing.xml: cannot be read: No such"},
      {"identify rom.bin --dat - <set.xml", 2,
       "eprom: standard input: not a regular file: a catalogue is read twice"},
      {"identify missing.bin --dat set.xml", 2, "eprom: cannot read the image \"missing.bin\""},
      {"identify --dat set.xml", 2, "eprom: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const BinaryRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    // rfind from position 0 can match only at the start, so this is a prefix test; digests and
    // other endings need not be spelled out in the table.
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  }
  // These texts come later in the output, out of reach of the prefix test: the partner of a half,
  // and the closing count when several images are given.
  EXPECT_NE(run("identify low.bin high.bin --dat set.xml").out.find("\"high.bin\" its upper half"),
            std::string::npos);
  EXPECT_NE(run("identify rom.bin other.bin --dat set.xml").out.find("2 images: 1 found, 1 not"),
            std::string::npos);
}

// Status 0 is for the same bytes, even when one file is raw and the other Intel HEX; 1 is for any
// difference, a recognised one such as swapped bytes included; 2 is for a missing image or
// operand.
TEST_F(ArchiveCommands, CompareTellsTheRelationAndItsStatus) {
  const struct {
    const char* args;
    int status;
    const char* out;
  } cases[] = {
      {"compare rom.bin rom.hex", 0, "rom.bin and rom.hex are identical: 8192 bytes, CRC-32 "},
      {"compare rom.bin swapped.bin", 1, "swapped.bin is rom.bin byte-swapped"},
      {"compare rom.bin other.bin", 1, "other.bin differs from rom.bin: "},
      {"compare -q rom.bin other.bin", 1, ""},
      {"compare rom.bin missing.bin", 2, "eprom: cannot read the image \"missing.bin\""},
      {"compare rom.bin", 2, "eprom: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const BinaryRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  }
}

// The read's verdict names what the part is, and so does the record of the read; a catalogue
// that is no good is refused before the card is touched: nothing read, nothing written.
TEST_F(ArchiveCommands, ReadNamesThePartFromTheCatalogue) {
  // rom.bin has the 8192 bytes of a 2764, so it can stand in the socket as it is.
  BinaryRun r = run("read -t 2764 --socket rom.bin copy.bin --dat set.xml --log log.jsonl");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\n  the part: exactly \"invaders.h\" of \"invaders\" (set.xml:4)"),
            std::string::npos)
      << r.out;
  const std::string log = read_file(dir_.file("log.jsonl"));
  EXPECT_NE(log.find("\"dat_matches\":[{\"dat\":\"set.xml\",\"line\":4,\"set\":\"invaders\","
                     "\"rom\":\"invaders.h\",\"how\":\"exact\",\"sha1_checked\":true}]"),
            std::string::npos)
      << log;
  r = run("read -t 2764 --socket other.bin copy2.bin --dat set.xml --log log2.jsonl");
  // A part that no catalogue knows is no failure here, unlike in identify, where it gives status
  // 1.
  EXPECT_EQ(r.status, 0) << "the read itself went well";
  EXPECT_NE(r.out.find("the part: no ROM of the catalogues"), std::string::npos) << r.out;
  // The record still carries the key, with an empty list, so a lookup that found nothing shows in
  // the log.
  EXPECT_NE(read_file(dir_.file("log2.jsonl")).find("\"dat_matches\":[]"), std::string::npos);

  r = run("read -t 2764 --socket rom.bin copy3.bin --dat bad.dat --log log3.jsonl");
  EXPECT_EQ(r.status, 2);
  // The whole output is compared, so any line about the read itself would fail the test.
  EXPECT_EQ(r.out, "eprom: bad.dat:3: size \"12k\" is not a number\n");
  // Each run has its own copy and log names; a file left by an earlier run cannot be taken for one
  // of this run.
  EXPECT_FALSE(std::ifstream(dir_.file("copy3.bin")).good());
  EXPECT_EQ(read_file(dir_.file("log3.jsonl")), "");
}

}  // namespace
}  // namespace eprom::testing
