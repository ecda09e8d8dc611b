// Image files: the readers against hand-made records and their faults, against the files
// srec_cat and objcopy write, and the writers read back by srec_cat.

#include "images/image_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/binary.h"
#include "images/records.h"

namespace eprom::testing {
namespace {

// Rules for a part of `capacity` bytes, the other fields left at their defaults. `offset` is the
// file address that lands on the part's address 0. The name "part" turns up in the messages the
// tests look for, as in "lies outside the part".
ImageReadRules part(uint32_t capacity, uint32_t offset = 0) {
  ImageReadRules rules;
  rules.capacity = capacity;
  rules.part_name = "part";
  rules.offset = offset;
  return rules;
}

// Gives the message of the ImageError, or "" when the text is taken. Looking for a non-empty
// message in "" finds nothing, so a fault the reader lets through fails the caller's check.
// Exceptions of other types are not caught and fail the test.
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
  // The capacity has to go past 0x10000, because the extended address record puts AA BB at 0x10000
  // and 0x10001.
  const Image image = parse_image(text, "f", part(0x20000));
  // cells() counts the bytes the records gave, 4 + 2, not the size of the buffer.
  EXPECT_EQ(image.cells(), 6u);
  EXPECT_EQ(image.first(), 0x10u);
  EXPECT_EQ(image.bytes[0x13], 0x04);
  EXPECT_EQ(image.bytes[0x10001], 0xBB);
  // `present` tells a gap from a data byte that happens to be FF; `bytes` alone cannot.
  EXPECT_FALSE(image.present[0x14]);
  EXPECT_EQ(image.bytes[0x14], 0xFF) << "a gap holds what an erased part holds";
}

// S1, S2 and S3 carry two, three and four address bytes, and the count byte covers address, data
// and checksum: three data bytes give 06, 07 and 08. The S0 header and the S9 end add no cells, so
// the total is 9.
TEST(ImageFormats, SRecordsOfEveryAddressWidth) {
  const std::string text =
      "S00600004844521B\n"
      "S1060010010203E3\n"
      "S207000020AABBCCA7\n"
      "S3080000003011223361\n"
      "S9030000FC\n";
  const Image image = parse_image(text, "f", part(0x10000));
  EXPECT_EQ(image.cells(), 9u);
  EXPECT_EQ(image.bytes[0x12], 0x03);
  EXPECT_EQ(image.bytes[0x20], 0xAA);
  EXPECT_EQ(image.bytes[0x32], 0x33);
}

// A fault inside a record is reported at that record's line. A missing end record is reported at
// the line after the last one, so a one-line file gives f:2. The empty text has no line to name
// and gives only "f:".
TEST(ImageFormats, FaultsNameTheFileAndLine) {
  // In the row with two records at address 0, AA comes twice and is accepted; only 0x0001, given
  // BB and then CC, is a conflict. The same value given again is no fault. The first checksum row
  // is one off: 04 + 10 + 01 + 02 + 03 + 04 = 1E, which needs E2.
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
  // The part's address is the file's less the offset: 0xE000 - 0xE000 = 0.
  const Image image = parse_image(good, "f", part(0x2000, 0xE000));
  EXPECT_EQ(image.bytes[0], 0xAA);
  EXPECT_EQ(image.bytes[1], 0xBB);
  // With an offset of 0xE001 the byte at 0xE000 falls one below the part's address 0. It must be
  // refused, not wrapped round to a high address, and the message gives the file's own address
  // beside the offset.
  EXPECT_NE(error_of(good, part(0x2000, 0xE001)).find("data at 0xE000 (--offset 0xE001) lies"),
            std::string::npos);
}

TEST(ImageFormats, RawImagesFitThePartOrAreCutOnRequest) {
  ImageReadRules rules = part(0x10);
  // A file of exactly the capacity fits; end() is one past the last byte, so 0x10 here.
  EXPECT_EQ(parse_image(std::string(0x10, 'x'), "f", rules).end(), 0x10u);
  EXPECT_NE(error_of(std::string(0x11, 'x'), rules).find("17 bytes do not fit the part"),
            std::string::npos);
  // Starting at 8 leaves 8 of the 16 bytes, so nine bytes are one too many. The same nine are
  // taken once truncate is set, as eight cells from address 8.
  rules.start = 8;
  EXPECT_NE(error_of(std::string(9, 'x'), rules).find("from 0x0008"), std::string::npos);
  rules.truncate = true;
  const Image cut = parse_image(std::string(9, 'x'), "f", rules);
  EXPECT_EQ(cut.first(), 8u);
  EXPECT_EQ(cut.cells(), 8u);
  // Fresh rules, because `rules` still carries truncate. Records bring their own addresses, so a
  // start address is refused for them.
  ImageReadRules hex = part(0x10);
  hex.start = 4;
  EXPECT_NE(error_of(":00000001FF\n", hex).find("--start goes with raw images"), std::string::npos);
}

TEST(ImageFormats, FormatByNameAndByContent) {
  // The extension counts in either case, and only in the last part of the path: the dot in
  // "dir.hex/x" belongs to the directory. No extension, or an unknown one, means raw.
  const struct {
    const char* name;
    ImageFormat format;
  } names[] = {
      {"a/b.HEX", ImageFormat::kIntel},   {"x.ihx", ImageFormat::kIntel},
      {"x.ihex", ImageFormat::kIntel},    {"x.s19", ImageFormat::kS19},
      {"x.s28", ImageFormat::kS28},       {"x.S37", ImageFormat::kS37},
      {"x.srec", ImageFormat::kMotorola}, {"x.MOT", ImageFormat::kMotorola},
      {"x.bin", ImageFormat::kRaw},       {"x", ImageFormat::kRaw},
      {"dir.hex/x", ImageFormat::kRaw},   {"x.rom", ImageFormat::kRaw},
  };
  for (const auto& n : names) EXPECT_EQ(format_by_name(n.name), n.format) << n.name;
  // A byte order mark and white space are passed over, even 10000 line feeds. After that ':' means
  // HEX, while 'S' needs a digit behind it, so "SX" is raw. Two of the mark's three bytes are no
  // mark, and white space alone is raw.
  const struct {
    std::string text;
    ImageFormat format;
  } contents[] = {
      {":00", ImageFormat::kIntel},
      {"S9", ImageFormat::kMotorola},
      {"\xEF\xBB\xBF\r\n \t:00", ImageFormat::kIntel},
      {std::string(10000, '\n') + "S1", ImageFormat::kMotorola},
      {"SX", ImageFormat::kRaw},
      {"\xEF\xBB:00", ImageFormat::kRaw},
      {std::string("\0\1", 2), ImageFormat::kRaw},
      {"  \n", ImageFormat::kRaw},
  };
  for (const auto& c : contents)
    EXPECT_EQ(format_by_content(c.text), c.format) << c.text.substr(0, 8);
}

// The format is told past white space and a byte order mark; a name that asks for HEX or
// S-records must hold them, unless --format raw says otherwise; line numbers count from the
// file's first line.
TEST(ImageFormats, TheStartOfAFileAndItsName) {
  // One data byte, 22 at 0x10, and the end record, so the rows that take it expect one cell.
  const std::string record = ":0100100022CD\n:00000001FF\n";
  // Once a file is raw, white space is data: "\n\nhello\n" is 2 + 5 + 1 = 8 cells, and "  \n"
  // under a .bin name is 3. In a record file what follows the end record is not judged, neither
  // "xyz" nor 5000 blanks, yet a line of 5000 digits before it is refused.
  const struct {
    const char* name;
    std::string text;
    ImageFormat asked;
    // Compared with the start of the message, so the file name and line number must match as well.
    const char* says;  // the error, or empty
    uint32_t cells;    // when taken
  } cases[] = {
      {"f.hex", "\xEF\xBB\xBF" + record, ImageFormat::kByContent, "", 1},
      {"f.hex", "\n\n \t" + record, ImageFormat::kByContent, "", 1},
      {"f.bin", "\r\n" + record, ImageFormat::kByContent, "", 1},
      {"f", "\xEF\xBB\xBF\n" + s_record(1, 0x10, {0xAE}) + s_record(9, 0, {}),
       ImageFormat::kByContent, "", 1},
      {"f.hex", "\n\nhello\n" + record, ImageFormat::kByContent,
       "f.hex:3: neither an Intel HEX record nor an S-record, as the name says (--format raw", 0},
      {"f.s28", std::string("\0\1\2", 3), ImageFormat::kByContent, "f.s28:1: neither", 0},
      {"f.hex", "\n\nhello\n", ImageFormat::kRaw, "", 8},
      // Raw code that happens to begin as records do: the refusal says what to do.
      {"f.bin", ":\x8F\x01\x02", ImageFormat::kByContent,
       "f.bin:1: a malformed Intel HEX record (taken for Intel HEX by its first character; "
       "--format raw takes the file as raw bytes)",
       0},
      {"f.bin", " S1\xFF", ImageFormat::kByContent,
       "f.bin:1: a malformed S-record (taken for S-records by its first character; --format raw",
       0},
      {"f.bin", ":\x8F\x01\x02", ImageFormat::kRaw, "", 4},
      {"f.hex", "\n\n" + record + "xyz\n", ImageFormat::kByContent, "", 1},
      {"f.bin", "  \n", ImageFormat::kByContent, "", 3},
      {"f.hex", "  \n\n", ImageFormat::kByContent, "f.hex:3: no end-of-file record", 0},
      {"f.srec", "", ImageFormat::kByContent, "f.srec:1: no count record", 0},
      {"f.hex", "\n\n:0100100022CE\n", ImageFormat::kByContent, "f.hex:3: checksum error", 0},
      {"f.hex", "\n" + std::string(5000, '0') + "\n", ImageFormat::kIntel,
       "f.hex:2: not an Intel HEX record", 0},
      {"f.hex", ":" + std::string(5000, '0') + "\n", ImageFormat::kByContent,
       "f.hex:1: a line longer than any Intel HEX record", 0},
      {"f.hex", record + std::string(5000, ' ') + "\n", ImageFormat::kByContent, "", 1},
  };
  for (const auto& c : cases) {
    // The inner parentheses make a std::string first; two plain character pointers cannot be
    // added.
    SCOPED_TRACE(c.name + (": " + c.text.substr(0, 24)));
    ImageReadRules rules = part(0x100);
    rules.format = c.asked;
    try {
      const Image image = parse_image(c.text, c.name, rules);
      EXPECT_EQ(*c.says, '\0') << "taken";
      EXPECT_EQ(image.cells(), c.cells);
    } catch (const ImageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << e.what();
      // Needed beside the line above: an empty `says` matches the start of any message, so that
      // check alone would pass a row that should have been taken.
      EXPECT_NE(*c.says, '\0') << e.what();
    }
  }
}

// The reader's own allocations (the image, its buffer) failing give a message that names the
// file, which the commands report with status 2, not a crash or "the part failed".
TEST(ImageFormats, OutOfMemoryNamesTheFile) {
  // A source whose first read throws bad_alloc stands in for a failed allocation, so the test
  // needs no real shortage. read_image has to turn it into an ImageError.
  struct Exhausted : ImageSource {
    std::size_t read(char*, std::size_t) override { throw std::bad_alloc(); }
  } exhausted;
  try {
    read_image(exhausted, "big.hex", part(0x100));
    // Reached only if read_image returns; without it a swallowed exception would pass.
    ADD_FAILURE() << "no error";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "big.hex: out of memory reading the image");
  }
}

// Byte i is the low byte of i * 37 + (i >> 7). The shift keeps neighbouring 256-byte pages apart:
// byte 0x100 is 2 where byte 0 is 0.
std::vector<uint8_t> some_bytes(uint32_t size) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
  return v;
}

TEST(ImageFormats, WrittenFilesReadBackWithTheirOffsets) {
  const std::vector<uint8_t> bytes = some_bytes(0x10000);
  for (ImageFormat format : {ImageFormat::kIntel, ImageFormat::kMotorola, ImageFormat::kS19,
                             ImageFormat::kS28, ImageFormat::kS37}) {
    // From 0x8008 the data crosses 0x10000 in the middle of a 16-byte row, where a HEX record's
    // 16-bit address runs out. From 0xFFFF0000 the last byte is at 0xFFFFFFFF, the highest 32-bit
    // address.
    for (uint32_t offset : {0u, 0x8008u, 0xFFF0000u, 0xFFFF0000u}) {
      // Pairs the format has no addresses for are passed over: S1 cannot reach 0x18007, the end of
      // the data at 0x8008. The refusal itself is tested further down.
      if (!fits_addresses(format, offset, bytes.size())) continue;
      SCOPED_TRACE(std::string(format_name(format)) + " at " + std::to_string(offset));
      // format_image adds the offset and the reading rules take the same offset off, so the bytes
      // must come back from address 0.
      const Image image =
          parse_image(format_image(bytes, format, offset), "f", part(0x10000, offset));
      EXPECT_EQ(image.cells(), 0x10000u);
      EXPECT_TRUE(image.bytes == bytes);
    }
  }
}

// The format a read writes: the name's, or --format's for any name; "srec" and the names that
// say S-records without a width take the narrowest records that hold the part's addresses.
TEST(ImageFormats, TheFormatWrittenAndWhereItCannotBe) {
  // A name that fixes the width is kept even when the addresses do not fit: x.s19 at 0x8000 stays
  // S1 and gets a problem. x.mot with the same numbers ends at 0x17FFF and moves up to S2 instead.
  // A format asked for outweighs the name both ways, so x.s19 can be raw.
  const struct {
    ImageFormat asked;
    const char* name;
    uint32_t offset;
    uint32_t size;
    ImageFormat written;
    const char* problem;  // writing_problem(), empty when it fits
  } cases[] = {
      {ImageFormat::kByContent, "x.ihex", 0, 0x10000, ImageFormat::kIntel, ""},
      {ImageFormat::kByContent, "x.s19", 0, 0x10000, ImageFormat::kS19, ""},
      {ImageFormat::kByContent, "x.s19", 0x8000, 0x10000, ImageFormat::kS19,
       "--offset 0x00008000 puts the end of the part at 0x17FFF, past 0xFFFF, the highest "
       "address S-records (S1) can name"},
      {ImageFormat::kByContent, "x.s28", 0, 0x2000, ImageFormat::kS28, ""},
      {ImageFormat::kByContent, "x.s28", 0xFFF000, 0x2000, ImageFormat::kS28, "past 0xFFFFFF,"},
      {ImageFormat::kByContent, "x.s37", 0, 0x2000, ImageFormat::kS37, ""},
      {ImageFormat::kByContent, "x.srec", 0, 0x10000, ImageFormat::kS19, ""},
      {ImageFormat::kByContent, "x.mot", 0x8000, 0x10000, ImageFormat::kS28, ""},
      {ImageFormat::kByContent, "x.srec", 0xFF000000, 0x2000, ImageFormat::kS37, ""},
      {ImageFormat::kByContent, "x.hex", 0xFFFFF000, 0x2000, ImageFormat::kIntel,
       "past 0xFFFFFFFF,"},
      {ImageFormat::kByContent, "x.bin", 0, 0x2000, ImageFormat::kRaw, ""},
      {ImageFormat::kByContent, "x.bin", 0x100, 0x2000, ImageFormat::kRaw,
       "--offset goes with HEX and S-record files; a raw image has no addresses"},
      {ImageFormat::kS37, "x.hex", 0, 0x2000, ImageFormat::kS37, ""},
      {ImageFormat::kMotorola, "x.bin", 0xE000, 0x2000, ImageFormat::kS19, ""},
      {ImageFormat::kRaw, "x.s19", 0, 0x2000, ImageFormat::kRaw, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    const ImageFormat written = format_to_write(c.asked, c.name, c.offset, c.size);
    EXPECT_EQ(written, c.written);
    const std::string problem = writing_problem(written, c.offset, c.size, "the part", c.offset);
    // An empty `problem` needs its own comparison, since searching for "" succeeds in any text.
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // Raw output has no records to count. This also ends the row of a raw file with an offset,
    // whose problem has been checked by now.
    if (written == ImageFormat::kRaw) continue;
    const std::vector<uint8_t> bytes = some_bytes(c.size);
    if (!problem.empty()) {
      // format_image refuses by itself what writing_problem describes, so a caller that skips the
      // question gets no file with cut-off addresses.
      EXPECT_THROW(format_image(bytes, written, c.offset), ImageError);
      continue;
    }
    // Every data record of the type the format names.
    const std::string text = format_image(bytes, written, c.offset);
    // The start of a full record of 16 data bytes. HEX counts data only, so 10. S-records count
    // the address and checksum too: 2 + 16 + 1 = 0x13 for S1, 0x14 for S2 and 0x15 for S3.
    const char* data = written == ImageFormat::kIntel ? ":10"
                       : written == ImageFormat::kS19 ? "S113"
                       : written == ImageFormat::kS28 ? "S214"
                                                      : "S315";
    std::size_t records = 0;
    // Steps from line to line and relies on the text ending in a line feed. Without one, find
    // gives npos, npos + 1 is 0, and the count would start over without end.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
      records += text.compare(at, std::strlen(data), data) == 0;
    // Sizes and offsets in the table are multiples of 16, so no record is short: 0x2000 bytes make
    // 512 records.
    EXPECT_EQ(records, c.size / 16);
  }
}

// Whatever a file holds, the reader gives an image or a message: damaged copies of good files
// (a byte changed, dropped or doubled, a line cut) never crash it or place data outside the part.
TEST(ImageFormats, DamagedFilesGiveAnImageOrAMessage) {
  const std::vector<uint8_t> bytes = some_bytes(0x400);
  // A fixed seed makes the same damage in every run, so a failure can be repeated.
  uint32_t seed = 1;
  // The comma makes this two steps: the seed moves on first, then bits 16 to 30 of the new seed
  // are returned, 0 to 32767. That is more than the length of either text, so the damage can fall
  // anywhere in it.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  int refused = 0;
  for (ImageFormat format : {ImageFormat::kIntel, ImageFormat::kMotorola}) {
    const std::string good = format_image(bytes, format, 0);
    for (int round = 0; round < 3000; ++round) {
      std::string text = good;
      const std::size_t at = next() % text.size();
      switch (next() % 4) {
        case 0: text[at] = static_cast<char>(next()); break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(at, 1, text[at]); break;
        // Drops everything from `at` on, the end record included.
        default: text.resize(at); break;
      }
      try {
        const Image image = parse_image(text, "f", part(0x400));
        // The buffer has the part's size whatever the file holds; damage may change its contents,
        // not its length.
        EXPECT_EQ(image.bytes.size(), 0x400u);
      } catch (const ImageError& e) {
        ++refused;
        // Even for damaged input the message begins with the file's name.
        EXPECT_EQ(std::string(e.what()).rfind("f", 0), 0u) << e.what();
      }
    }
  }
  // More than half of the 6000 rounds must be refused, which a reader that takes anything would
  // fail. Not all can be: a byte may be replaced by itself.
  EXPECT_GT(refused, 3000) << "most damage is noticed";
}

TEST(ImageFormats, ADirectoryAnEmptyOrAHugeFileIsNoImage) {
  ScratchDir dir;
  EXPECT_THROW(read_image_file(dir.path(), part(0x10)), ImageError);
  write_file(dir.file("empty"), "");
  EXPECT_THROW(read_image_file(dir.file("empty"), part(0x10)), ImageError);
  EXPECT_THROW(read_image_file(dir.file("missing"), part(0x10)), ImageError);
  // One byte over 16 MB.
  write_file(dir.file("huge"), std::string((16u << 20) + 1, 'x'));
  ImageReadRules cut = part(0x10);
  // With truncate set, not fitting the 16-byte part is no longer a reason to refuse, so the error
  // has to come from the limit on the file's size.
  cut.truncate = true;
  try {
    read_image_file(dir.file("huge"), cut);
    ADD_FAILURE() << "a 16 MB file taken for an image";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

// The shell's "command -v" ends with 0 when it finds the tool; its output is thrown away to keep
// the test log short.
bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The files other tools write, as our reader takes them; and ours, as srec_cat takes them.
TEST(ImageFormats, FilesOfSrecCatAndObjcopy) {
  if (!have("srec_cat") || !have("objcopy")) GTEST_SKIP() << "srecord or binutils missing";
  ScratchDir dir;
  const std::vector<uint8_t> bytes = some_bytes(0x8000);
  write_file(dir.file("in.bin"), std::string(bytes.begin(), bytes.end()));
  // Quoted for the shell, so a blank in the scratch path does not split the name.
  const std::string in = "'" + dir.file("in.bin") + "'";
  // Each command stops where the output name goes. `offset` is what the command adds to the
  // addresses, and the reader takes it off again. From 0xF000 the 0x8000 bytes run to 0x16FFF, so
  // that HEX file needs extended address records.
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
    // srec_cat takes the output format after the output name, so it is added here; the objcopy
    // commands are complete already. The data ends at 0x7FFF and would fit S1, so S2 and S3 have
    // to be asked for by address length.
    if (name.rfind("srec", 0) == 0) {
      if (name.find(".hex") != std::string::npos) command += " -intel";
      if (name.find(".s19") != std::string::npos) command += " -motorola";
      if (name.find(".s28") != std::string::npos) command += " -motorola -address-length=3";
      if (name.find(".s37") != std::string::npos) command += " -motorola -address-length=4";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The part is exactly as large as the data, so a byte placed at a wrong address outside it is
    // refused, and one missing shows in the cell count.
    const Image image = read_image_file(dir.file(m.file), part(0x8000, m.offset));
    EXPECT_EQ(image.cells(), 0x8000u) << m.file;
    EXPECT_TRUE(image.bytes == bytes) << m.file;
  }
  for (const char* ext : {"hex", "s19", "s28", "s37"}) {
    const std::string ours = dir.file(std::string("ours.") + ext);
    // When writing, kByContent leaves the choice to the name, so the extension of `ours` picks the
    // format.
    write_file(
        ours,
        format_image(bytes, format_to_write(ImageFormat::kByContent, ours, 0, bytes.size()), 0));
    const std::string back = dir.file("back.bin");
    // One -motorola option serves all three S-record files: srec_cat tells the address width from
    // each record's type.
    const std::string command = "srec_cat '" + ours + "' " +
                                (std::string(ext) == "hex" ? "-intel" : "-motorola") + " -o '" +
                                back + "' -binary";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(read_file(back) == std::string(bytes.begin(), bytes.end())) << ext;
  }
}

}  // namespace
}  // namespace eprom::testing
