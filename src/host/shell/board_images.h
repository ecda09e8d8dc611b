#pragma once
// A command's images laid out for a board (--split, --swap, --copies): the part's share of the
// image a program, verify or checksum takes, and the board's image a read puts the part's
// bytes into (--into FILE).
//
// The board's image of a read is read before the card is touched and written once the part
// has been read, the way a save writes (replace_file): the name holds the old image or the new
// one. A FILE not there yet is made as long as the board (the part's size times N of --split),
// and every byte no read has given yet is 0xFF, as an erased part holds it; the read of the
// board's other part fills those in. An existing file keeps every byte the part does not give,
// and is written in the format it was read in (or --format's); a HEX or S-record file's gaps
// become 0xFF there.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/board_layout.h"
#include "host/options/options.h"
#include "images/image.h"

namespace eprom {

// The layout the options ask for; a one-line message for a bad --split.
Result<BoardLayout> board_layout_of(const JobOptions& job);

// The image, as read from its file with room for board_capacity(), made the part's share:
// its source names the layout ("fw.bin (split 2:1)"). Fails with a one-line message.
Result<void> take_part_share(Image& image, const BoardLayout& layout, uint32_t part_size);

// The board's image a read puts the part into.
class BoardImageFile {
 public:
  // Reads FILE (--into) when it is there and checks that the board's image can be written to
  // it; fails with a one-line message naming the file.
  Result<void> open(const JobOptions& job, const BoardLayout& layout, uint32_t part_size);
  // Puts the part's bytes into their places and writes the file; fails with the reason.
  Result<void> write(std::span<const uint8_t> part);
  // For the verdict: "board.bin: the part's bytes in their places (split 2:1), of 16384".
  std::string what_was_written() const;
  std::string shown() const;  // the file's name, quoted

 private:
  std::string path_;
  BoardLayout layout_;
  std::vector<uint8_t> board_;
  ImageFormat format_ = ImageFormat::kRaw;
  uint32_t offset_ = 0;
};

}  // namespace eprom
