// checksum as a user runs it: what it sums, said in the verdict and in --json.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/shell_line.h"

namespace eprom::testing {
namespace {

// The reference value, taken from zlib rather than from the program's own code. It is printed as
// eight upper-case digits with leading zeros, as the verdict and the JSON show it.
std::string zlib_crc(const std::string& bytes) {
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", crc);
  return text;
}

// The cast matters where char is signed: 0xFF has to add 255, not -1. Only the low 16 bits are
// kept, as four digits.
std::string sum16(const std::string& bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  char text[5];
  std::snprintf(text, sizeof text, "%04X", sum & 0xFFFF);
  return text;
}

struct ChecksumCase {
  const char* name;
  std::string file;    // image.hex, image.s19 or image.bin
  std::string text;    // its contents
  std::string line;    // the command line
  std::string summed;  // the bytes the CRC-32 and sum cover
  const char* range;   // as the verdict names it
};

// Each case runs twice, for the verdict and for --json, and both must agree with sums worked out
// here over the bytes the case lists.
TEST(CommandChecksum, SumsTheImageFromItsFirstDataAddressToItsLast) {
  const std::string four = "\x01\x02\x03\x04";
  // The second record starts at 0x0110, so 0x0104 to 0x010F are 12 bytes of FF between the data: 4
  // + 12 + 1 = 17 bytes in all.
  const std::string gap = four + std::string(12, '\xFF') + "\x09";
  // The HEX cases must report addresses from 0x0100, where their data begins, and not from 0. In
  // the S-record case the offset of 0x100 is taken off the file's addresses, so the same four
  // bytes appear at 0.
  const std::vector<ChecksumCase> cases = {
      {"raw from 0", "image.bin", four, "eprom checksum image.bin", four,
       "image.bin: 0x0000-0x0003"},
      {"HEX above 0", "image.hex", ":0401000001020304F1\n:00000001FF\n", "eprom checksum image.hex",
       four, "image.hex: 0x0100-0x0103, 4 bytes, CRC"},
      {"a gap filled with FF", "image.hex", ":0401000001020304F1\n:0101100009E5\n:00000001FF\n",
       "eprom checksum image.hex", gap, "0x0100-0x0110, 17 bytes (5 with data, gaps as FF)"},
      {"S-records at the board's addresses", "image.s19", "S107010001020304ED\nS9030000FC\n",
       "eprom checksum --offset 0x100 image.s19", four, "image.s19: 0x0000-0x0003"},
      {"standard input", "image.hex", ":0401000001020304F1\n:00000001FF\n",
       "eprom checksum - < image.hex", four, "standard input: 0x0100-0x0103"},
  };
  for (const ChecksumCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file(c.file), c.text);
    const ShellRun run = run_line(c.line, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string verdict = unwrapped(run.out);
    EXPECT_NE(verdict.find(c.range), std::string::npos) << run.out;
    EXPECT_NE(verdict.find("CRC-32 " + zlib_crc(c.summed)), std::string::npos) << run.out;
    EXPECT_NE(verdict.find("sum 0x" + sum16(c.summed)), std::string::npos) << run.out;

    // In the standard input case the option lands after the redirection, where the shell still
    // passes it to the program as an argument.
    const ShellRun json = run_line(c.line + " --json", dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j.at("crc32"), zlib_crc(c.summed));
    EXPECT_EQ(j.at("sum16"), sum16(c.summed));
    // The count includes the gap's filler: 17 in the gap case, although only 5 bytes have data.
    EXPECT_EQ(j.at("count"), c.summed.size());
    EXPECT_EQ(j.at("gap_fill"), "FF");
    EXPECT_TRUE(j.contains("start") && j.contains("checksum_2k") && j.contains("with_data"));
    // A checksum of a file involves no card, so the fields that describe one must be absent.
    EXPECT_FALSE(j.contains("card") || j.contains("type") || j.contains("algorithm")) << json.out;
  }
}

// Where srecord is installed, its CRC-32 of a file without gaps is ours.
TEST(CommandChecksum, AgreesWithSrecCat) {
  if (std::system("command -v srec_cat >/dev/null") != 0) GTEST_SKIP() << "srecord missing";
  ScratchDir dir;
  std::string code(0x300, '\0');
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>(i ^ (i >> 3));
  write_file(dir.file("code.bin"), code);
  // srec_cat stores its CRC at 0x700, just behind the 0x300 bytes from 0x400, and the crop keeps
  // only those four bytes. od and tr turn them into upper-case digits, and echo ends the line, so
  // the first line of output is their CRC and our verdict follows.
  const ShellRun run = run_line(
      "srec_cat code.bin -binary -offset 0x400 -o code.hex -intel && "
      "srec_cat code.hex -intel -crc32-b-e 0x700 -crop 0x700 0x704 -offset -0x700 -o - -binary | "
      "od -An -tx1 | "
      "tr -d ' \\n' | tr a-f A-F; echo; eprom checksum code.hex",
      dir.path());
  // This is the status of the last command, our checksum; a failure of srec_cat does not show
  // here.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string theirs = run.out.substr(0, run.out.find('\n'));
  // Catches a failed srec_cat: with an empty CRC the search below would match any verdict with the
  // right range.
  ASSERT_EQ(theirs.size(), 8u) << run.out;
  EXPECT_NE(unwrapped(run.out).find("0x0400-0x06FF, 768 bytes, CRC-32 " + theirs),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace eprom::testing
