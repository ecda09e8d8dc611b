// ROM catalogues in both forms: what each ROM is read as, what a malformed file is refused
// with (file and line), and that a file fed a byte at a time reads as one fed whole.

#include "archive/dat_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace eprom::testing {
namespace {

// What the visitor was told about one ROM, copied into strings of its own so that it can be
// compared after the reading is over. The defaulted comparison takes in every field, so a wrong
// line number fails a test just as a wrong name does.
struct Seen {
  std::string set, name;
  uint64_t size = 0;
  // Held as text so that no CRC and a CRC of zero stay apart: the first is empty, the second
  // "00000000".
  std::string crc;   // hex, empty when none
  std::string sha1;  // hex, empty when none
  bool nodump = false;
  bool baddump = false;
  uint64_t line = 0;
  bool operator==(const Seen&) const = default;
};

// gtest finds this through the namespace of Seen and prints a failed comparison with it instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.set << "/" << s.name << " " << s.size << " " << s.crc << " " << s.sha1 << " "
            << s.nodump << s.baddump << " @" << s.line;
}

class Collect final : public DatVisitor {
 public:
  // Besides collecting, this checks that ordinals count from 0 without a gap: the ROM is already
  // in the list when its number is compared, hence size() - 1.
  void rom(const DatRom& rom) override {
    // Room for eight digits and the closing zero; it stays empty when the catalogue gives no CRC.
    char crc[9] = "";
    if (rom.crc) std::snprintf(crc, sizeof crc, "%08x", *rom.crc);
    seen.push_back({std::string(rom.set), std::string(rom.name), rom.size, crc,
                    rom.sha1 ? sha1_text(*rom.sha1) : "", rom.nodump, rom.baddump, rom.line});
    EXPECT_EQ(rom.ordinal, seen.size() - 1);
  }
  std::vector<Seen> seen;
};

// Hands the text on a byte at a time, so that every token and mark is split somewhere.
class ByteSource final : public DatSource {
 public:
  explicit ByteSource(std::string text) : text_(std::move(text)) {}
  std::size_t read(char* to, std::size_t room) override {
    // A return of 0 tells the reader that the text has ended.
    if (at_ == text_.size() || room == 0) return 0;
    *to = text_[at_++];
    return 1;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// In lower case, while both catalogues below write the digest partly in capitals: the comparison
// passes only if the reader takes either case.
const char* const kSha = "0123456789abcdef0123456789abcdef01234567";

const char* const kXml =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
    "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
    "<datafile>\n"
    "  <header><name>Test &amp; Co</name></header>\n"
    "  <!-- a comment with <rom> in it -->\n"
    "  <game name=\"puck &amp; man\">\n"
    "    <description>Puck</description>\n"
    "    <rom name='a.6e' size='4096' crc='C1E6AB10' "
    "sha1='0123456789ABCDEF0123456789abcdef01234567'/>\n"
    "    <rom name=\"b&quot;.6f\" size=\"0x1000\" crc=\"1a6fb2d4\"/>\n"
    "  </game>\n"
    "  <machine name=\"m\" cloneof=\"x\"><rom name=\"nd\" size=\"2\" status=\"nodump\"/>\n"
    "    <rom name=\"bd\" size=\"8\" crc=\"0\" status=\"baddump\"/></machine>\n"
    "</datafile>\n";

const char* const kText =
    "\xEF\xBB\xBF"
    "clrmamepro (\n"
    "\tname \"Test ( & Co\"\n"
    ")\n"
    "game (\n"
    "\tname \"puck & man\"\n"
    "\tdescription \"Puck (World)\"\n"
    "\trom ( name a.6e size 4096 crc C1E6AB10 md5 00 sha1 0123456789ABCDEF0123456789abcdef01234567 "
    ")\n"
    "\trom ( name \"b (6f)\" size 0x1000 crc 1a6fb2d4 )\n"
    "\tdisk ( name hd sha1 0000000000000000000000000000000000000000 )\n"
    ")\n"
    "machine ( name m cloneof x rom ( name nd size 2 flags nodump )\n"
    "  rom ( name bd size 8 crc 0 flags baddump ) )\n";

TEST(DatReader, ReadsBothFormsAlike) {
  // 0x1000 in the source must come out as 4096, and a crc of "0" as eight zeros. The ROM marked
  // nodump has no digests.
  const std::vector<Seen> xml = {
      {"puck & man", "a.6e", 4096, "c1e6ab10", kSha, false, false, 8},
      {"puck & man", "b\".6f", 4096, "1a6fb2d4", "", false, false, 9},
      {"m", "nd", 2, "", "", true, false, 11},
      {"m", "bd", 8, "00000000", "", false, true, 12},
  };
  std::vector<Seen> text = xml;
  text[0].line = 7;
  text[1].line = 8;
  text[1].name = "b (6f)";
  const struct {
    const char* dat;
    DatFormat format;
    std::vector<Seen> roms;
  } cases[] = {{kXml, DatFormat::kXml, xml}, {kText, DatFormat::kText, text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dat);
    Collect whole;
    EXPECT_EQ(read_dat_text(c.dat, "t.dat", whole), c.format);
    EXPECT_EQ(whole.seen, c.roms);
    Collect bytewise;
    // The byte order mark and the choice between the two forms are put to the test here as well,
    // since the reader gets only one byte at first.
    ByteSource source(c.dat);
    EXPECT_EQ(read_dat(source, "t.dat", bytewise), c.format);
    EXPECT_EQ(bytewise.seen, c.roms);
  }
}

// Each fault is told with the file, the line it is on, and what is wrong.
TEST(DatReader, RefusesMalformedFilesWithFileAndLine) {
  // Each message is the start of what is expected, so the wording after it may vary. A block that
  // is never closed is told at the line where it opens, not at the end of the file, while the XML
  // errors carry the line where the parser stopped.
  const struct {
    const char* dat;
    const char* message;
  } cases[] = {
      {"", "t.dat: empty: not a DAT file"},
      {"  \n\t", "t.dat: empty: not a DAT file"},
      {"<datafile>\n<game name=\"g\">\n<rom name=\"a\" size=\"1\">\n</game>",
       "t.dat:4: not well-formed XML: mismatched tag"},
      {"<datafile>\n<game name=\"g\"><rom name=\"a\" size=\"1\"/></game>\n",
       "t.dat:3: not well-formed XML: no element found"},
      {"<datafile><game name='g'><rom name='a' size='1' crc='x&amp;'/></game></datafile>",
       "t.dat:1: crc \"x&\" is not a CRC-32"},
      {"<html>\n<body/></html>", "t.dat:1: not a DAT file: its outermost element is <html>"},
      {"<datafile>\n\n<rom name='a' size='1'/></datafile>",
       "t.dat:3: a <rom> outside any <game> or <machine>"},
      {"<datafile><game>\n</game></datafile>", "t.dat:1: a <game> without a name"},
      {"<datafile><game name='g'>\n<rom name='a' size='12k'/></game></datafile>",
       "t.dat:2: size \"12k\" is not a number"},
      {"<datafile><game name='g'>\n<rom name='a' crc='00000000'/></game></datafile>",
       "t.dat:2: rom \"a\" has no size"},
      {"<datafile><game name='g'>\n<rom size='1'/></game></datafile>",
       "t.dat:2: a rom without a name"},
      {"<datafile><game name='g'>\n<rom name='a' size='1' sha1='abc'/></game></datafile>",
       "t.dat:2: sha1 \"abc\" is not a SHA-1"},
      {"<datafile><game name='g'>&bogus;</game></datafile>",
       "t.dat:1: not well-formed XML: undefined entity"},
      {"game (\n name g\n rom ( name a size 1 crc 1 )\n", "t.dat:1: the block \"game\" opened"},
      {"game (\n name g\n rom ( name a size )\n)", "t.dat:3: no value for size in the rom"},
      {"game (\n name \"g\n)\n", "t.dat:2: a quoted value that is never closed"},
      {"game ( name g )\n)", "t.dat:2: a \")\" that closes nothing"},
      {"game\nname", "t.dat:2: not a DAT file: \"(\" expected after \"game\""},
      {"(", "t.dat:1: not a DAT file: a \"(\" where a block's name belongs"},
      {"clrmamepro ( name x )\ngame\nname", "t.dat:3: \"(\" expected after \"game\""},
      {"game ( rom ( name a size 1 ) name g )", "t.dat:1: a rom before its game's name"},
      {"game ( description d )", "t.dat:1: a game without a name"},
      {"game ( name g\n rom ( name a size 1 crc 123456789 ) )",
       "t.dat:2: crc \"123456789\" is not a CRC-32"},
      {"game ( name g\n rom ( name a size 1 ( ) ) )",
       "t.dat:2: a \"(\" where a key of the rom belongs"},
      {"\x7f\x45\x4c\x46\x02\x01", "t.dat:1: not a DAT file: no blocks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dat);
    Collect seen;
    try {
      read_dat_text(c.dat, "t.dat", seen);
      // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "read without a word";
    } catch (const DatError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// A file that cannot be opened is told by name with the host's reason.
TEST(DatReader, TellsAFileThatCannotBeRead) {
  Collect seen;
  // The two paths fail in different ways: the first does not exist, the second exists but is a
  // directory.
  for (const char* path : {"/nonexistent/x.dat", "/"}) {
    try {
      read_dat_file(path, seen);
      ADD_FAILURE() << path;
    } catch (const DatError& e) {
      // Only the part up to the reason is compared, since the host words the rest.
      EXPECT_EQ(std::string(e.what()).rfind(std::string(path) + ": cannot be read: ", 0), 0u)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace eprom::testing
