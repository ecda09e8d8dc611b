/*
 * Types menu keys at the whole program and checks what the block tools do to BUFFER. The checksum
 * tests cover the first 0x800 bytes: the digits shown after c, and the byte that y stores at
 * 0x7FF. The last test covers the move of a 2 KB block to the start, comparing with a copy of
 * BUFFER taken before the keys run.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "files/checksum.h"
#include "files/exe_to_bios.h"
#include "golden.h"
#include "harness.h"

namespace eprom::testing {
namespace {

uint8_t block_sum(const Program& prog) {
  return static_cast<uint8_t>(
      std::accumulate(prog.BUFFER.begin(), prog.BUFFER.begin() + 0x800, 0u));
}

TEST(Checksum, TheScreenMatchesTheGoldenScreen) {
  Rig rig;
  rig.prog.BUFFER[0] = 0x0D;
  rig.prog.BUFFER[0x800] = 0x55;  // outside the block
  rig.run("c");
  EXPECT_EQ(rig.screen(), golden("checksum.screen"));
  EXPECT_EQ(rig.prog.P.RAM_DATA, 0x0D);
  // ADDR_CNT holds the amount that brings the block to zero: 0x100 - 0x0D = 0xF3.
  EXPECT_EQ(rig.prog.P.ADDR_CNT, 0x00F3);
}

struct SumCase {
  const char* what;
  void (*fill)(Program&);
  const char* digits;
  uint8_t stored;  // the byte at 0x07FF after y
};

TEST(Checksum, YStoresTheByteThatMakesTheBlockSumToZero) {
  // The digits are the amount still missing, and y adds it to the byte at 0x7FF instead of
  // overwriting that byte. With 0x40 already there the sum is 0x40, C0 is shown, and 0x40 + 0xC0
  // wraps to 0x00.
  const SumCase cases[] = {
      {"all zero", [](Program&) {}, "00", 0x00},
      {"one byte", [](Program& p) { p.BUFFER[0] = 0x0D; }, "F3", 0xF3},
      {"last byte set", [](Program& p) { p.BUFFER[0x7FF] = 0x40; }, "C0", 0x00},
      {"a valid checksum already there",
       [](Program& p) {
         p.BUFFER[0] = 0x0D;
         p.BUFFER[0x7FF] = 0xF3;
       },
       "00", 0xF3},
      {"every byte 0xFF", [](Program& p) { std::fill_n(p.BUFFER.begin(), 0x800, 0xFF); }, "00",
       0xFF},
      {"a sum past 0x100",
       [](Program& p) {
         p.BUFFER[0] = 0x80;
         p.BUFFER[0x400] = 0x81;
       },
       "FF", 0xFF},
  };
  for (const SumCase& c : cases) {
    for (const char* yes : {"cy", "cY"}) {
      Rig rig;
      c.fill(rig.prog);
      rig.run("c");
      EXPECT_EQ(rig.text(0, 0, 15), std::string("Checksum:") + c.digits + "    ") << c.what;
      rig.run(yes);
      EXPECT_EQ(rig.prog.BUFFER[0x7FF], c.stored) << c.what;
      EXPECT_EQ(block_sum(rig.prog), 0) << c.what;
      // The block now sums to zero, so the second y adds 0.
      rig.run("cy");
      EXPECT_EQ(rig.prog.BUFFER[0x7FF], c.stored) << c.what << ": a second y keeps it";
    }
  }
}

TEST(Checksum, AnyOtherKeyDeclinesAndTheBlockIsAlways2KB) {
  for (const char* keys : {"cn", "c<Esc>", "c<Enter>", "c<Up>"}) {
    Rig rig;
    rig.prog.BUFFER[5] = 0x21;
    // Just past the block: if it were counted, RAM_DATA would read 0x21 + 0x77 = 0x98.
    rig.prog.BUFFER[0x800] = 0x77;
    rig.prog.P.BUFSIZE = 100;
    const auto before = rig.prog.BUFFER;
    rig.run(keys);
    EXPECT_EQ(rig.prog.BUFFER, before) << keys;
    EXPECT_EQ(rig.prog.P.RAM_DATA, 0x21) << "bytes beyond BUFSIZE count, beyond 0x7FF not";
  }
}

TEST(ExeToBios, MovesThe2KBAt0x270ToTheStartAndNothingElse) {
  Rig rig;
  std::iota(rig.prog.BUFFER.begin(), rig.prog.BUFFER.end(), uint8_t{0});
  // iota fills all 256-byte pages alike; a page number in the first byte of each lets a move that
  // is off by whole pages show up.
  for (std::size_t i = 0; i < kBufferBytes; i += 256)
    rig.prog.BUFFER[i] = static_cast<uint8_t>(i >> 8);
  const auto before = rig.prog.BUFFER;
  rig.prog.P.BUFSIZE = 0x4000;
  rig.run("e");
  for (std::size_t i = 0; i < 0x800; ++i) {
    ASSERT_EQ(rig.prog.BUFFER[i], before[0x270 + i]) << "offset " << i;
  }
  EXPECT_TRUE(std::equal(before.begin() + 0x800, before.end(), rig.prog.BUFFER.begin() + 0x800));
  EXPECT_EQ(rig.prog.P.BUFSIZE, 0x4000);
  EXPECT_EQ(rig.screen(), golden("main_menu.screen")) << "nothing shown, no key asked";
  rig.run("E");
  // The second run reads 0x270 further on again: offset 0 gets 0x270 + 0x270 = 0x4E0. Offset 0x58F
  // reads 0x7FF, the last byte the first run moved, and 0x590 reads 0x800, which that run left
  // alone.
  EXPECT_EQ(rig.prog.BUFFER[0], before[0x4E0]);
  EXPECT_EQ(rig.prog.BUFFER[0x58F], before[0xA6F]);
  EXPECT_EQ(rig.prog.BUFFER[0x590], before[0x800]) << "moved from what the first run left";
}

}  // namespace
}  // namespace eprom::testing
