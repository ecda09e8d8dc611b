/*
 * Maps between a board's whole image and the bytes of one part on it. One address formula serves
 * both directions: part_image reads through it and place_part writes through it, so bytes return
 * to the places they came from. parse_split sets only the split; swap and copies stay off until a
 * caller sets them.
 */
#include "commands/board_layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <stdexcept>

#include "platform/counted.h"

namespace eprom {

namespace {

// The board's position that the layout's part cell `index` comes from.
std::size_t board_position(const BoardLayout& layout, std::size_t index) {
  // The swap acts on the board's address, after the split is worked out. With 2:1 and swap, cells
  // 0 and 1 come from positions 1 and 3, which the XOR turns into 0 and 2.
  const std::size_t position = layout.from + index * layout.every;
  return layout.swap ? position ^ 1u : position;
}

// The whole string must be one decimal number that fits: empty text, trailing characters and
// overflow all fail.
bool parse_count(std::string_view s, uint32_t& value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

Result<BoardLayout> parse_split(std::string_view text) {
  const std::size_t colon = text.find(':');
  uint32_t every = 0, from = 0;
  if (colon == std::string_view::npos || !parse_count(text.substr(0, colon), every) ||
      !parse_count(text.substr(colon + 1), from) || every < 2 || every > kMostSplitWays ||
      from >= every) {
    return Failure{"--split takes N:K, every Nth byte from byte K, N from 2 to " +
                   std::to_string(kMostSplitWays) +
                   " and K from 0 to N-1 (2:0 and 2:1 for a 16-bit bus), not \"" +
                   std::string(text) + "\""};
  }
  BoardLayout layout;
  layout.every = every;
  layout.from = from;
  return layout;
}

std::string layout_name(const BoardLayout& layout) {
  std::string out;
  const auto add = [&out](const std::string& item) { out += (out.empty() ? "" : ", ") + item; };
  if (layout.every > 1)
    add("split " + std::to_string(layout.every) + ":" + std::to_string(layout.from));
  if (layout.swap) add("swap");
  if (layout.copies) add("copies");
  return out;
}

uint32_t board_capacity(const BoardLayout& layout, uint32_t part_size) {
  return part_size * layout.every;
}

Result<Image> part_image(const Image& board, const BoardLayout& layout, uint32_t part_size) {
  // The part's share of the board's image, before any copies.
  const std::size_t board_size = board.bytes.size() + (layout.swap ? board.bytes.size() % 2 : 0);
  // Rounds up, so a last incomplete group still counts: 5 bytes give 3 cells for 2:0 and 2 for
  // 2:1. With swap an odd size is first made even, since the last byte moves one position up.
  const std::size_t share_size =
      board_size > layout.from ? (board_size - layout.from + layout.every - 1) / layout.every : 0;
  Image share(static_cast<uint32_t>(share_size));
  for (std::size_t i = 0; i < share_size; ++i) {
    const std::size_t position = board_position(layout, i);
    // A swapped image of odd size has a position past its end; that cell is left without data.
    if (position < board.bytes.size() && board.present[position])
      share.set(static_cast<uint32_t>(i), board.bytes[position]);
  }
  const uint32_t used = share.end();
  // Copies repeat at a power of two: a share of 3000 bytes repeats every 4096, twice in a part of
  // 8192. Without copies the period is the part itself, so the copy loop runs once.
  const uint32_t period = layout.copies ? std::bit_ceil(std::max(used, 1u)) : part_size;
  // A part size of 0 must stop here, as it could be the divisor below.
  if (used > part_size || period > part_size || part_size == 0) {
    const std::string what = layout.every > 1
                                 ? "the image's share for --split " + std::to_string(layout.every) +
                                       ":" + std::to_string(layout.from)
                                 : std::string("the image");
    return Failure{what + " runs to " + counted(layout.copies ? period : used, "byte") +
                   (layout.copies ? " with its copy boundary" : "") + ", more than the part's " +
                   std::to_string(part_size)};
  }
  Image part(part_size);
  part.source = board.source;
  for (uint32_t copy = 0; copy < part_size / period; ++copy)
    for (uint32_t i = 0; i < used; ++i)
      if (share.present[i]) part.set(copy * period + i, share.bytes[i]);
  return part;
}

void place_part(std::span<const uint8_t> part, const BoardLayout& layout,
                std::vector<uint8_t>& board) {
  if (layout.copies) throw std::invalid_argument("copies cannot be read back into an image");
  for (std::size_t i = 0; i < part.size(); ++i) {
    const std::size_t position = board_position(layout, i);
    // Reading 2:1 first puts its first byte at position 1 and leaves 0xFF at position 0 until the
    // 2:0 part is placed.
    if (position >= board.size()) board.resize(position + 1, 0xFF);
    board[position] = part[i];
  }
}

}  // namespace eprom
