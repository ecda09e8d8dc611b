// Image files: the readers against hand-made records and their faults, against the files
// srec_cat and objcopy write, and the writers read back by srec_cat.

#include "host/images/image_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// The start and truncate fields keep their defaults, so a test that needs them sets them on the
// returned rules. The offset is what the reader takes off a file's addresses: with 0xE000, a byte
// the file puts at 0xE001 lands in cell 1.
ImageReadRules part(uint32_t capacity, uint32_t offset = 0) {
  ImageReadRules rules;
  rules.capacity = capacity;
  rules.part_name = "part";
  rules.offset = offset;
  return rules;
}

// An empty result means the text was accepted, so the callers' search for a message then fails.
// Other exception types pass through and fail the test too. The name handed to the reader is "f",
// which is why the expected messages start with it.
std::string error_of(const std::string& text, const ImageReadRules& rules) {
  try {
    parse_image(text, "f", rules);
  } catch (const ImageError& e) {
    return e.what();
  }
  return "";
}

TEST(ImageFormats, IntelHexRecordsPlaceTheirBytes) {
  // Two data records, one after an extended linear address, with CR LF line ends.
  const std::string text =
      ":0400100001020304E2\r\n"
      ":020000040001F9\r\n"
      ":02000000AABB99\r\n"
      ":00000001FF\r\n";
  // The type 04 record sets the upper 16 address bits to 0001, so the AA BB record at 0000 lands
  // at 0x10000. That needs a capacity above 64K. The first record fills 0x10 to 0x13, and 4 + 2
  // bytes make the 6 cells.
  const Image image = parse_image(text, "f", part(0x20000));
  EXPECT_EQ(image.cells(), 6u);
  EXPECT_EQ(image.first(), 0x10u);
  EXPECT_EQ(image.bytes[0x13], 0x04);
  EXPECT_EQ(image.bytes[0x10001], 0xBB);
  EXPECT_FALSE(image.present[0x14]);
  EXPECT_EQ(image.bytes[0x14], 0xFF) << "a gap holds what an erased part holds";
}

TEST(ImageFormats, SRecordsOfEveryAddressWidth) {
  const std::string text =
      "S00600004844521B\n"
      "S1060010010203E3\n"
      "S207000020AABBCCA7\n"
      "S3080000003011223361\n"
      "S9030000FC\n";
  // S1, S2 and S3 carry two, three and four address bytes, and the count byte covers address, data
  // and checksum: 07 in the S2 line is 3 + 3 + 1. Three data records of three bytes give 9 cells;
  // the S0 header's bytes are not counted.
  const Image image = parse_image(text, "f", part(0x10000));
  EXPECT_EQ(image.cells(), 9u);
  EXPECT_EQ(image.bytes[0x12], 0x03);
  EXPECT_EQ(image.bytes[0x20], 0xAA);
  EXPECT_EQ(image.bytes[0x32], 0x33);
}

TEST(ImageFormats, FaultsNameTheFileAndLine) {
  // A missing end record is reported on the line after the last one, hence f:2 for a one-line
  // file. Empty text has no line to name. In the overlap case both records give AA for address 0,
  // and the refusal names address 1, where BB meets CC: the same value twice is not the fault
  // reported.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {":0400100001020304E3\n:00000001FF\n", "f:1: checksum error"},
      {":0400100001020304E2\n", "f:2: no end-of-file record"},
      {":0400100001020304E2\n:03000000AABB99\n:00000001FF\n", "f:2: the record's length"},
      {":0400100001020304E2\nxyz\n:00000001FF\n", "f:2: not an Intel HEX record"},
      {":02000000AABB99\n:02000000AACC88\n:00000001FF\n", "f:2: a second value for 0x0001 (line 1"},
      {":020000040001F9\n:02000000AABB99\n:00000001FF\n",
       "f:2: data at 0x10000 lies outside the part (0x0000-0xFFFF)"},
      {"S1060010010203E4\nS9030000FC\n", "f:1: checksum error"},
      {"S1060010010203E3\nS5030002FA\n",
       "f:2: the count record says 2 data records, the file has 1"},
      {"S1060010010203E3\n", "f:2: no count record (S5, S6) or termination record"},
      {"S4060010010203E3\nS9030000FC\n", "f:1: unknown S-record type S4"},
      {"S1060010010203\nS9030000FC\n", "f:1: the record's count byte"},
      {"", "f: the image holds no data"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of(c.text, part(0x10000));
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(ImageFormats, OffsetMovesTheFilesAddressesOntoThePart) {
  const std::string text = ":02E00000AABB B9\n:00000001FF\n";  // a blank inside: malformed
  EXPECT_NE(error_of(text, part(0x2000, 0xE000)).find("malformed"), std::string::npos);
  const std::string good = ":02E00000AABBB9\n:00000001FF\n";
  const Image image = parse_image(good, "f", part(0x2000, 0xE000));
  EXPECT_EQ(image.bytes[0], 0xAA);
  EXPECT_EQ(image.bytes[1], 0xBB);
  // An offset one higher puts the same record just below cell 0. It must be refused and not wrap
  // round to a large cell number, and the message gives the file's own address.
  EXPECT_NE(error_of(good, part(0x2000, 0xE001)).find("data at 0xE000 (--offset 0xE001) lies"),
            std::string::npos);
}

TEST(ImageFormats, RawImagesFitThePartOrAreCutOnRequest) {
  ImageReadRules rules = part(0x10);
  EXPECT_EQ(parse_image(std::string(0x10, 'x'), "f", rules).end(), 0x10u);
  EXPECT_NE(error_of(std::string(0x11, 'x'), rules).find("17 bytes do not fit the part"),
            std::string::npos);
  // Starting at cell 8, a part of 16 has room for 8 bytes, so nine are one too many. Truncation
  // then keeps eight of them, in cells 8 to 15.
  rules.start = 8;
  EXPECT_NE(error_of(std::string(9, 'x'), rules).find("from 0x0008"), std::string::npos);
  rules.truncate = true;
  const Image cut = parse_image(std::string(9, 'x'), "f", rules);
  EXPECT_EQ(cut.first(), 8u);
  EXPECT_EQ(cut.cells(), 8u);
  ImageReadRules hex = part(0x10);
  hex.start = 4;
  // The end record alone brings no data, so the words are checked and not just the refusal: the
  // complaint has to be about the start.
  EXPECT_NE(error_of(":00000001FF\n", hex).find("--start goes with raw images"), std::string::npos);
}

TEST(ImageFormats, FormatByNameAndByContent) {
  EXPECT_EQ(format_by_name("a/b.HEX"), ImageFormat::kIntel);
  EXPECT_EQ(format_by_name("x.ihx"), ImageFormat::kIntel);
  for (const char* name : {"x.s19", "x.s28", "x.s37", "x.srec", "x.MOT"})
    EXPECT_EQ(format_by_name(name), ImageFormat::kMotorola) << name;
  // A dot in a directory name does not count as an extension, so "dir.hex/x" is raw.
  for (const char* name : {"x.bin", "x", "dir.hex/x", "x.rom"})
    EXPECT_EQ(format_by_name(name), ImageFormat::kRaw) << name;
  EXPECT_EQ(format_by_content(":00"), ImageFormat::kIntel);
  EXPECT_EQ(format_by_content("S9"), ImageFormat::kMotorola);
  EXPECT_EQ(format_by_content("SX"), ImageFormat::kRaw);
  // The explicit length matters: without it the string would end at its leading NUL and be empty.
  EXPECT_EQ(format_by_content(std::string("\0\1", 2)), ImageFormat::kRaw);
}

// The shift term keeps the pattern from repeating every 256 bytes: v[0] is 0 but v[256] is 2, so a
// block put down at a wrong multiple of 256 shows up in a comparison.
std::vector<uint8_t> some_bytes(uint32_t size) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
  return v;
}

TEST(ImageFormats, WrittenFilesReadBackWithTheirOffsets) {
  const std::vector<uint8_t> bytes = some_bytes(0x10000);
  for (ImageFormat format : {ImageFormat::kIntel, ImageFormat::kMotorola}) {
    // From 0x8008 the data crosses the 64K border at index 0x7FF8, which 16 address bits cannot
    // follow. From 0xFFF0000 the addresses need more than 24 bits. The reader takes off the offset
    // the writer added, so the bytes must come back at cell 0.
    for (uint32_t offset : {0u, 0x8008u, 0xFFF0000u}) {
      const Image image =
          parse_image(format_image(bytes, format, offset), "f", part(0x10000, offset));
      EXPECT_EQ(image.cells(), 0x10000u);
      EXPECT_TRUE(image.bytes == bytes) << static_cast<int>(format) << " at " << offset;
    }
  }
}

// Whatever a file holds, the reader gives an image or a message: damaged copies of good files
// (a byte changed, dropped or doubled, a line cut) never crash it or place data outside the part.
TEST(ImageFormats, DamagedFilesGiveAnImageOrAMessage) {
  const std::vector<uint8_t> bytes = some_bytes(0x400);
  uint32_t seed = 1;
  // The comma expression steps the generator and then yields 15 of its bits. With the fixed seed
  // each run damages the files in the same way, so a failure can be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  int refused = 0;
  for (ImageFormat format : {ImageFormat::kIntel, ImageFormat::kMotorola}) {
    const std::string good = format_image(bytes, format, 0);
    for (int round = 0; round < 3000; ++round) {
      std::string text = good;
      const std::size_t at = next() % text.size();
      // A cut may fall at position 0 and leave an empty text, and a changed byte may happen to get
      // its old value back, so a round is allowed to end either way.
      switch (next() % 4) {
        case 0: text[at] = static_cast<char>(next()); break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(at, 1, text[at]); break;
        default: text.resize(at); break;
      }
      try {
        const Image image = parse_image(text, "f", part(0x400));
        EXPECT_EQ(image.bytes.size(), 0x400u);
      } catch (const ImageError& e) {
        ++refused;
        EXPECT_EQ(std::string(e.what()).rfind("f", 0), 0u) << e.what();
      }
    }
  }
  // A reader that accepted everything would pass the loop above. Of the 2 * 3000 rounds, more than
  // half must therefore be refused.
  EXPECT_GT(refused, 3000) << "most damage is noticed";
}

TEST(ImageFormats, ADirectoryAnEmptyOrAHugeFileIsNoImage) {
  ScratchDir dir;
  EXPECT_THROW(read_image_file(dir.path(), part(0x10)), ImageError);
  write_file(dir.file("empty"), "");
  EXPECT_THROW(read_image_file(dir.file("empty"), part(0x10)), ImageError);
  EXPECT_THROW(read_image_file(dir.file("missing"), part(0x10)), ImageError);
  write_file(dir.file("huge"), std::string((16u << 20) + 1, 'x'));
  // With truncation on, being longer than the part is no ground for refusal, so the 16777217 bytes
  // have to be turned down for their size alone.
  ImageReadRules cut = part(0x10);
  cut.truncate = true;
  try {
    read_image_file(dir.file("huge"), cut);
    ADD_FAILURE() << "a 16 MB file taken for an image";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

// The shell's own lookup decides, and its exit status is 0 when the tool is found. The name goes
// into the command unquoted, so pass plain words.
bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The files other tools write, as our reader takes them; and ours, as srec_cat takes them.
TEST(ImageFormats, FilesOfSrecCatAndObjcopy) {
  if (!have("srec_cat") || !have("objcopy")) GTEST_SKIP() << "srecord or binutils missing";
  ScratchDir dir;
  const std::vector<uint8_t> bytes = some_bytes(0x8000);
  write_file(dir.file("in.bin"), std::string(bytes.begin(), bytes.end()));
  const std::string in = "'" + dir.file("in.bin") + "'";
  // Each command lacks its output path, which the loop appends last. The offset is the one the
  // tool was told to add. From 0xE000 or 0xF000 the 32K of data runs past 64K, so those files also
  // exercise extended addresses.
  const struct {
    const char* file;
    std::string command;
    uint32_t offset;
  } makers[] = {
      {"objcopy.hex", "objcopy -I binary -O ihex " + in + " ", 0},
      {"objcopy.s19", "objcopy -I binary -O srec " + in + " ", 0},
      {"objcopy-e000.hex", "objcopy -I binary -O ihex --change-addresses 0xE000 " + in + " ",
       0xE000},
      {"srec.hex", "srec_cat " + in + " -binary -o ", 0},
      {"srec.s19", "srec_cat " + in + " -binary -o ", 0},
      {"srec.s28", "srec_cat " + in + " -binary -o ", 0},
      {"srec.s37", "srec_cat " + in + " -binary -o ", 0},
      {"srec-f000.hex", "srec_cat " + in + " -binary -offset 0xF000 -o ", 0xF000},
  };
  for (const auto& m : makers) {
    std::string command = m.command + "'" + dir.file(m.file) + "'";
    const std::string name = m.file;
    // The srec_cat format options follow the output path, so they are added here by extension. The
    // objcopy commands already name their format. Address lengths 3 and 4 force S2 and S3 records,
    // which data this small would not need.
    if (name.rfind("srec", 0) == 0) {
      if (name.find(".hex") != std::string::npos) command += " -intel";
      if (name.find(".s19") != std::string::npos) command += " -motorola";
      if (name.find(".s28") != std::string::npos) command += " -motorola -address-length=3";
      if (name.find(".s37") != std::string::npos) command += " -motorola -address-length=4";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Image image = read_image_file(dir.file(m.file), part(0x8000, m.offset));
    EXPECT_EQ(image.cells(), 0x8000u) << m.file;
    EXPECT_TRUE(image.bytes == bytes) << m.file;
  }
  for (const char* ext : {"hex", "s19"}) {
    const std::string ours = dir.file(std::string("ours.") + ext);
    // Offset 0 matters here: srec_cat's binary output starts at address 0, so a higher offset
    // would put fill in front of the data and the comparison would fail.
    write_file(ours, format_image(bytes, format_by_name(ours), 0));
    const std::string back = dir.file("back.bin");
    const std::string command = "srec_cat '" + ours + "' " +
                                (std::string(ext) == "hex" ? "-intel" : "-motorola") + " -o '" +
                                back + "' -binary";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(read_file(back) == std::string(bytes.begin(), bytes.end())) << ext;
  }
}

}  // namespace
}  // namespace eprom::testing
