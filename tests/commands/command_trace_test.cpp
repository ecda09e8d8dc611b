// Each command drives the card exactly as the menu does for the same job: the port traffic and
// the counted waits of the two runs are compared line for line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::vector<uint8_t> pattern_bytes(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i)
    v[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + seed) ^ (i >> 11));
  return v;
}

struct TraceCase {
  const char* name;
  std::string chip;
  std::string socket;  // the part's contents at the start of both runs
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::string command;                                     // after "eprom"
  std::string both;                                        // options for both runs
  std::string keys;                                        // the menu's script for the same job
  int status;
};

std::vector<TraceCase> trace_cases() {
  const std::vector<uint8_t> erased256(0x8000, 0xFF);
  std::vector<uint8_t> code(0x400, 0xFF);  // data, 0xFF over 0xFF, data
  for (uint32_t i = 0; i < 0x100; ++i) code[i] = static_cast<uint8_t>(i ^ 0x55);
  for (uint32_t i = 0x300; i < 0x400; ++i) code[i] = static_cast<uint8_t>(i * 3);
  std::vector<uint8_t> almost_blank(0x2000, 0xFF);
  almost_blank[0x10] = 0x00;
  almost_blank[0x1FFF] = 0x7F;
  const std::vector<uint8_t> part128 = pattern_bytes(0x4000, 3);
  std::vector<uint8_t> image128 = part128;
  image128[0x100] ^= 0x10;
  image128[0x2345] ^= 0x10;
  // Two bytes at 0x0800 in a HEX file: the verify compares the cells before them with what
  // the part holds, as the menu's v does after m and a load of the part's own bytes up to them.
  const std::vector<uint8_t> part64 = pattern_bytes(0x2000, 6);
  const uint8_t b0 = part64[0x800], b1 = part64[0x801];
  char gap_hex[64];
  std::snprintf(gap_hex, sizeof gap_hex, ":02080000%02X%02X%02X\n:00000001FF\n", b0, b1,
                static_cast<uint8_t>(-(2 + 8 + b0 + b1)));
  return {
      {"read",
       "27256",
       bytes_of(pattern_bytes(0x8000, 1)),
       {},
       "read -t 27256 out.bin",
       "",
       "s5m q",
       0},
      {"blank with two stops",
       "2764",
       bytes_of(almost_blank),
       {},
       "blank -t 2764",
       "",
       "s1b   q",
       1},
      {"verify with two stops",
       "27128",
       bytes_of(part128),
       {{"img.bin", bytes_of(image128)}},
       "verify -t 27128 img.bin",
       "",
       "s3dPimg.bin<Enter><Enter>v   q",
       1},
      {"verify a HEX file with a gap",
       "2764",
       bytes_of(part64),
       {{"gap.hex", gap_hex}, {"upto.bin", bytes_of({part64.begin(), part64.begin() + 0x802})}},
       "verify -t 2764 gap.hex",
       "",
       "s1m s1dPupto.bin<Enter><Enter>v q",
       0},
      {"program every byte",
       "27256",
       bytes_of(erased256),
       {{"img.bin", bytes_of(pattern_bytes(0x8000, 2))}},
       "program --all -t 27256 img.bin",
       "",
       "s5m kimg.bin<Enter>0000 v q",
       0},
      {"program two runs",
       "27256",
       bytes_of(erased256),
       {{"imag.bin", bytes_of(code)},
        {"run1.bin", bytes_of({code.begin(), code.begin() + 0x100})},
        {"run2.bin", bytes_of({code.begin() + 0x300, code.end()})}},
       "program -t 27256 imag.bin",
       "",
       "s5m krun1.bin<Enter>0000 krun2.bin<Enter>0300 s5dPimag.bin<Enter><Enter>v q",
       0},
      {"program Standard, no verify",
       "2764",
       bytes_of(std::vector<uint8_t>(0x2000, 0xFF)),
       {{"img.bin", bytes_of(pattern_bytes(0x200, 5))}},
       "program -t 2764 --algorithm standard --no-verify img.bin",
       "",
       "s1asm kimg.bin<Enter>0000 q",
       0},
      {"list",
       "2764",
       bytes_of(pattern_bytes(0x2000, 4)),
       {},
       "list -t 2764",
       " --printer out.txt",
       "s1h q",
       0},
  };
}

TEST(CommandTrace, EachCommandDrivesTheCardAsTheMenuDoes) {
  for (const TraceCase& c : trace_cases()) {
    SCOPED_TRACE(c.name);
    ScratchDir command_dir, menu_dir;
    for (const ScratchDir* dir : {&command_dir, &menu_dir}) {
      write_file(dir->file("socket.bin"), c.socket);
      for (const auto& [name, contents] : c.files) write_file(dir->file(name), contents);
    }
    write_file(menu_dir.file("keys"), c.keys);
    const std::string card = " --chip " + c.chip + " --socket socket.bin --trace trace" + c.both;
    const BinaryRun command = run_binary(c.command + card, command_dir.path());
    EXPECT_EQ(command.status, c.status) << command.out;
    const BinaryRun menu = run_binary("--keys keys" + card, menu_dir.path());
    EXPECT_EQ(menu.status, 0) << menu.out;
    const std::string command_trace = read_file(command_dir.file("trace"));
    EXPECT_GT(command_trace.size(), 0u);
    EXPECT_TRUE(command_trace == read_file(menu_dir.file("trace")))
        << "the command's port traffic differs from the menu's";
    EXPECT_EQ(read_file(command_dir.file("socket.bin")), read_file(menu_dir.file("socket.bin")));
    if (!c.both.empty()) {
      EXPECT_EQ(read_file(command_dir.file("out.txt")).size(), 512u * 78);
      EXPECT_TRUE(read_file(command_dir.file("out.txt")) == read_file(menu_dir.file("out.txt")));
    }
  }
}

// checksum needs no card, and its 2 KB checksum is the byte the menu's c shows for the same
// image in the buffer.
TEST(CommandTrace, ChecksumTouchesNoCardAndShowsTheMenusByte) {
  ScratchDir dir;
  write_file(dir.file("img.bin"), bytes_of(pattern_bytes(3000, 9)));
  write_file(dir.file("keys"), "dPimg.bin<Enter><Enter>c");
  const BinaryRun menu = run_binary("--keys keys --screen screen", dir.path());
  EXPECT_EQ(menu.status, 3) << menu.out;
  const std::string shown = read_file(dir.file("screen")).substr(0, 11);
  ASSERT_EQ(shown.rfind("Checksum:", 0), 0u) << shown;
  const BinaryRun command = run_binary("checksum img.bin --trace trace", dir.path());
  EXPECT_EQ(command.status, 0) << command.out;
  EXPECT_EQ(command.out.rfind("img.bin: 0x0000-0x0BB7, 3000 bytes, ", 0), 0u) << command.out;
  EXPECT_NE(unwrapped(command.out).find("; 2 KB checksum " + shown.substr(9, 2) + "\n"),
            std::string::npos)
      << command.out;
  EXPECT_EQ(read_file(dir.file("trace")), "");
}

}  // namespace
}  // namespace eprom::testing
