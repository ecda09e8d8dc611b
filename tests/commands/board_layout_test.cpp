// Images laid out for boards: split, swap and copies, the reads' way back, and the option.

#include "commands/board_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace eprom {
namespace {

// Exercises the layout functions directly on images in memory. part_image takes a board image and
// gives the part's bytes, with a flag for each cell that has data; place_part goes the other way
// and writes a part's bytes into a plain vector, growing it as needed. parse_split and layout_name
// turn the option's text into a layout and back. In the images built here only the given bytes are
// set, so the rest of the capacity counts as having no data, which several tests rely on.
Image raw_image(const std::vector<uint8_t>& bytes, uint32_t capacity) {
  Image image(capacity);
  for (std::size_t a = 0; a < bytes.size(); ++a) image.set(static_cast<uint32_t>(a), bytes[a]);
  return image;
}

// The standard fixes the sequence of mt19937 for a given seed, so every run sees the same bytes.
// The cast keeps the low eight bits of each value.
std::vector<uint8_t> random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Copies are left at their default; tests that want them set the field on the result.
BoardLayout split(uint32_t every, uint32_t from, bool swap = false) {
  BoardLayout layout;
  layout.every = every;
  layout.from = from;
  layout.swap = swap;
  return layout;
}

// An ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
// an empty image returned, which the caller's own checks then meet.
Image part_of(const Image& board, const BoardLayout& layout, uint32_t part_size) {
  const Result<Image> part = part_image(board, layout, part_size);
  EXPECT_TRUE(part.ok()) << part.error();
  return part.value_or(Image{});
}

TEST(BoardLayout, TheSplitPartsOfABusReadBackIntoTheImageByteForByte) {
  struct Case {
    uint32_t ways;
    bool swap;
    uint32_t part_size;
  };
  for (const Case& k : {Case{2, false, 0x8000}, Case{2, true, 0x8000}, Case{4, false, 0x4000},
                        Case{4, true, 0x2000}, Case{8, false, 0x2000}}) {
    const auto bytes = random_bytes(static_cast<std::size_t>(k.ways) * k.part_size, k.ways);
    // The capacity is worked out from the number of ways and the part size, so one board image
    // serves every part of the bus.
    const Image board = raw_image(bytes, board_capacity(split(k.ways, 0), k.part_size));
    std::vector<uint8_t> rebuilt;
    for (uint32_t from = 0; from < k.ways; ++from) {
      const Image part = part_of(board, split(k.ways, from, k.swap), k.part_size);
      ASSERT_EQ(part.cells(), k.part_size);
      // The vector starts empty and gains one part per pass, so it can equal the board only if the
      // parts together cover every address.
      place_part(part.bytes, split(k.ways, from, k.swap), rebuilt);
    }
    EXPECT_EQ(rebuilt, bytes) << k.ways << " ways" << (k.swap ? ", swapped" : "");
  }
}

TEST(BoardLayout, SplitTakesEveryNthByteAndSwapTurnsEachWord) {
  // Seven bytes in a capacity of eight leave address 7 without data, which is where most of the -1
  // entries come from. Swapping reads address a from a with its lowest bit flipped: in the
  // swap-only row, cell 6 looks at the missing address 7 and cell 7 gets 0x06. For split 3:2 the
  // addresses are 2, 5, 8 and 11, and the last two lie past the image.
  const Image board = raw_image({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 8);
  struct Case {
    BoardLayout layout;
    std::vector<int> part;  // -1: no data
  };
  BoardLayout swap_only;
  swap_only.swap = true;
  for (const Case& k : {
           Case{split(2, 0), {0x00, 0x02, 0x04, 0x06}},
           Case{split(2, 1), {0x01, 0x03, 0x05, -1}},
           Case{split(3, 2), {0x02, 0x05, -1, -1}},
           Case{split(2, 0, true), {0x01, 0x03, 0x05, -1}},
           Case{split(2, 1, true), {0x00, 0x02, 0x04, 0x06}},
           Case{swap_only, {0x01, 0x00, 0x03, 0x02, 0x05, 0x04, -1, 0x06}},
       }) {
    const Image part = part_of(board, k.layout, static_cast<uint32_t>(k.part.size()));
    std::vector<int> got;
    for (std::size_t a = 0; a < part.bytes.size(); ++a)
      got.push_back(part.present[a] ? part.bytes[a] : -1);
    EXPECT_EQ(got, k.part) << layout_name(k.layout);
  }
}

TEST(BoardLayout, CopiesFillThePartAtThePowerOfTwoThatHoldsTheImage) {
  // A full 2764 image is four copies in a 27256.
  const auto bytes = random_bytes(0x2000, 5);
  BoardLayout copies;
  copies.copies = true;
  const Image part = part_of(raw_image(bytes, 0x8000), copies, 0x8000);
  for (uint32_t copy = 0; copy < 4; ++copy)
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), part.bytes.begin() + copy * 0x2000))
        << "copy " << copy;
  EXPECT_EQ(part.cells(), 0x8000u);
  // 6000 bytes repeat every 8 KB; the cells between have no data, as in the image.
  const Image short_part = part_of(raw_image(random_bytes(6000, 6), 0x8000), copies, 0x8000);
  EXPECT_EQ(short_part.cells(), 4u * 6000);
  EXPECT_TRUE(short_part.present[0x2000 + 5999]);
  EXPECT_FALSE(short_part.present[0x2000 + 6000]);
  // Copies of one half of a 16-bit image: split first, then copy.
  BoardLayout half = split(2, 1);
  half.copies = true;
  const Image halves = part_of(raw_image(bytes, 0x8000), half, 0x4000);
  // The odd half of 0x2000 bytes is 0x1000 long, so address 0x1003 is byte 3 of the second copy,
  // taken from image address 3 * 2 + 1 = 7.
  EXPECT_EQ(halves.bytes[0x1000 + 3], bytes[7]);
}

TEST(BoardLayout, AShareLargerThanThePartIsRefused) {
  struct Case {
    BoardLayout layout;
    std::size_t image;
    const char* says;
  };
  BoardLayout copies;
  copies.copies = true;
  // Each image is one byte too long for a part of 0x8000. Half of 0x10001 rounds up to 0x8001, or
  // 32769, while with copies 0x8001 rounds up to the next power of two, 65536.
  for (const Case& k :
       {Case{split(2, 0), 0x10001,
             "the image's share for --split 2:0 runs to 32769 bytes, "
             "more than the part's 32768"},
        Case{BoardLayout{}, 0x8001, "the image runs to 32769 bytes, more than the part's 32768"},
        Case{copies, 0x8001, "the image runs to 65536 bytes with its copy boundary"}}) {
    const Result<Image> part =
        part_image(raw_image(random_bytes(k.image, 1), 0x20000), k.layout, 0x8000);
    EXPECT_FALSE(part.ok());
    const std::string& error = part.error();
    EXPECT_EQ(error.rfind(k.says, 0), 0u) << error;
  }
}

TEST(BoardLayout, PlacingAPartKeepsTheOtherPartsBytesAndGrowsTheFile) {
  std::vector<uint8_t> board = {0xA0, 0xA1, 0xA2};
  place_part(std::vector<uint8_t>{0x10, 0x11, 0x12}, split(2, 1), board);
  // The part's bytes go to addresses 1, 3 and 5. Address 1 is overwritten, 0 and 2 keep their
  // values, and address 4, new and belonging to the other part, becomes 0xFF.
  EXPECT_EQ(board, (std::vector<uint8_t>{0xA0, 0x10, 0xA2, 0x11, 0xFF, 0x12}));
  BoardLayout copies;
  copies.copies = true;
  EXPECT_THROW(place_part(board, copies, board), std::invalid_argument);
}

TEST(BoardLayout, SplitValuesAndTheirNames) {
  for (const char* good : {"2:0", "2:1", "8:7", "3:2"}) {
    const Result<BoardLayout> layout = parse_split(good);
    ASSERT_TRUE(layout.ok()) << good << ": " << layout.error();
    EXPECT_EQ(layout_name(layout.value()), "split " + std::string(good));
  }
  // 4294967298 is 2 to the power of 32 plus 2; cut to 32 bits it would pass for 2:0, so the parser
  // must catch the overflow.
  for (const char* bad : {"", "2", "2:", ":1", "2:2", "1:0", "9:0", "0x2:1", "2:-1", "2:1:0",
                          " 2:1", "4294967298:0"}) {
    const Result<BoardLayout> layout = parse_split(bad);
    EXPECT_FALSE(layout.ok()) << bad;
    const std::string& error = layout.error();
    EXPECT_NE(error.find("--split takes N:K"), std::string::npos) << error;
    EXPECT_NE(error.find("not \"" + std::string(bad) + "\""), std::string::npos) << error;
  }
  BoardLayout all = split(2, 1, true);
  all.copies = true;
  EXPECT_EQ(layout_name(all), "split 2:1, swap, copies");
  EXPECT_EQ(layout_name(BoardLayout{}), "");
  EXPECT_TRUE(BoardLayout{}.plain());
}

}  // namespace
}  // namespace eprom
