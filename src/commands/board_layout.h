#pragma once
// Images laid out for the board a part goes into, rather than byte for byte:
//
//   --split N:K  the part holds every Nth byte of the image, from byte K: the two parts of a
//                16-bit bus are --split 2:0 (the even bytes) and --split 2:1 (the odd ones);
//   --swap       the two bytes of each 16-bit word of the image change places first, for an
//                image written with the other byte order;
//   --copies     the part is filled with copies of a smaller image, for a board that leaves
//                the upper address lines of a larger part unconnected (a 2764's image in a
//                27256 is four copies).
//
// They apply in that order of thought: the image is swapped, split, then copied. A read goes
// the other way: the part's bytes are put into their places in a larger file, so that the reads
// of the two parts of a 16-bit bus rebuild the image byte for byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/image.h"
#include "platform/result.h"

namespace eprom {

inline constexpr uint32_t kMostSplitWays = 8;  // a 64-bit bus of 8-bit parts

struct BoardLayout {
  uint32_t every = 1;  // N of --split N:K; 1: every byte
  uint32_t from = 0;   // K
  bool swap = false;
  bool copies = false;

  bool plain() const { return every == 1 && !swap && !copies; }
};

// --split's value, "N:K" with N from 2 to kMostSplitWays and K from 0 to N-1, in decimal: the
// layout of every Nth byte from byte K, or a one-line message.
Result<BoardLayout> parse_split(std::string_view text);

// The layout as the record and the verdicts name it: "split 2:1, swap, copies"; empty when
// plain.
std::string layout_name(const BoardLayout& layout);

// How many bytes of the image file the layout can use for a part of `part_size` bytes: the
// image a read of the file must have room for.
uint32_t board_capacity(const BoardLayout& layout, uint32_t part_size);

// The part's image, `part_size` bytes, out of the board's image. Cells the board's image has
// no data for have none in the part's either. Fails with a one-line message when the part's
// share of the image is larger than the part.
Result<Image> part_image(const Image& board, const BoardLayout& layout, uint32_t part_size);

// A read's way back: puts the part's bytes into their places in `board`, which grows (with
// 0xFF) as far as they reach; the bytes of the other parts stay as they are. Copies have no
// way back (which copy would it be?): a layout with them throws std::invalid_argument.
void place_part(std::span<const uint8_t> part, const BoardLayout& layout,
                std::vector<uint8_t>& board);

}  // namespace eprom
