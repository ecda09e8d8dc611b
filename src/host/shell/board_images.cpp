/*
 * Fits images to a board whose bytes are shared among parts, in both directions: take_part_share
 * cuts one part's bytes out of a board image, and BoardImageFile puts a part's bytes back into
 * one. The latter works in two steps that share its fields: open settles the path, layout, format
 * and board bytes, and write relies on them, so it must follow a successful open.
 */
#include "host/shell/board_images.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/files/image_files.h"
#include "host/ground/printable.h"
#include "images/image_formats.h"
#include "platform/counted.h"

namespace eprom {

namespace {

// The widest board a layout makes: eight parts of 64 KB.
constexpr uint32_t kLargestBoard = kMostSplitWays * 0x10000;

}  // namespace

Result<BoardLayout> board_layout_of(const JobOptions& job) {
  BoardLayout layout;
  if (job.split) {
    Result<BoardLayout> split = parse_split(*job.split);
    if (!split) return split;
    layout = split.value();
  }
  layout.swap = job.swap;
  layout.copies = job.copies;
  return layout;
}

// The image is replaced only at the end, so a failure leaves it whole, and its source and format
// can still be copied to the share.
Result<void> take_part_share(Image& image, const BoardLayout& layout, uint32_t part_size) {
  if (layout.plain()) return {};
  Result<Image> share = part_image(image, layout, part_size);
  if (!share) return Failure{image.source + ": " + share.error()};
  Image part = std::move(share).value();
  part.source = image.source + " (" + layout_name(layout) + ")";
  part.format = image.format;
  image = std::move(part);
  return {};
}

Result<void> BoardImageFile::open(const JobOptions& job, const BoardLayout& layout,
                                  uint32_t part_size) {
  path_ = *job.into;
  layout_ = layout;
  offset_ = job.offset;
  struct stat st {};
  // Only ENOENT means a new file; after any other stat error the read is still tried, so an
  // existing board is not taken for an absent one.
  const bool there = stat(path_.c_str(), &st) == 0 || errno != ENOENT;
  format_ = job.format;
  if (there) {
    ImageReadRules rules;
    rules.format = job.format;
    rules.capacity = kLargestBoard;
    rules.part_name = "largest board";
    rules.offset = job.offset;
    try {
      const Image image = read_image_file(path_, rules);
      board_.assign(image.bytes.begin(), image.bytes.begin() + image.end());
      if (format_ == ImageFormat::kByContent) format_ = image.format;
    } catch (const ImageError& e) {
      return Failure{e.what()};
    }
  }
  // Grows the board but never cuts it: for a board of 16384 bytes, a new file starts as 16384 of
  // 0xFF, while one of 20000 keeps its length. The format checks below need this final size.
  board_.resize(std::max<std::size_t>(board_.size(), board_capacity(layout, part_size)), 0xFF);
  format_ = format_to_write(format_, path_, offset_, static_cast<uint32_t>(board_.size()));
  if (std::string problem = writing_problem(format_, offset_, board_.size(),
                                            "the board's image " + quoted(path_), offset_);
      !problem.empty())
    return Failure{problem};
  if (const std::string problem = output_file_problem(path_); !problem.empty())
    return Failure{"cannot write " + quoted(path_) + ": " + problem};
  return {};
}

// The bytes are placed in memory first; if formatting them then fails, write_image is not reached
// and the file stays as it was.
Result<void> BoardImageFile::write(std::span<const uint8_t> part) {
  place_part(part, layout_, board_);
  std::string text;
  try {
    text = format_image(board_, format_, offset_);
  } catch (const ImageError& e) {
    return Failure{e.what()};
  }
  return write_image(path_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string BoardImageFile::shown() const { return quoted(path_); }

std::string BoardImageFile::what_was_written() const {
  const std::string layout = layout_name(layout_);
  return path_ + ": the part's bytes in their places" +
         (layout.empty() ? std::string() : " (" + layout + ")") + ", of " +
         counted(board_.size(), "byte");
}

}  // namespace eprom
