/*
 * Turns --start, --length and --end into a first cell and a count, or puts the reason for a
 * refusal into `problem`.
 */
#include "host/shell/job_range.h"

#include "platform/hex_text.h"

namespace eprom {

std::optional<PartRange> job_range(const JobOptions& job, const EpromType& type,
                                   bool start_places_image, std::string& problem) {
  const bool ends = job.length || job.end;
  // This return leaves `problem` as it was; the refusals below also return none, so the text tells
  // the two apart.
  if (!ends && !(job.start && !start_places_image)) return std::nullopt;
  const std::string part =
      "the " + type_name(type) + " (0x0000-" + hex_number(type.size - 1, 4) + ")";
  const uint32_t start = job.start.value_or(0);
  if (start >= type.size) {
    problem = "--start " + hex_number(start, 4) + " lies outside " + part;
    return std::nullopt;
  }
  uint32_t last = type.size - 1;
  if (job.end) {
    last = *job.end;
    if (last >= type.size) {
      problem = "--end " + hex_number(last, 4) + " lies outside " + part;
      return std::nullopt;
    }
    if (last < start) {
      problem = "the range is empty: --end " + hex_number(last, 4) + " lies before --start " +
                hex_number(start, 4);
      return std::nullopt;
    }
  } else if (job.length) {
    // Subtracting cannot wrap, as start < size here, while start + length could: --start 0x1F00 in
    // 0x2000 cells leaves 0x100.
    if (*job.length > type.size - start) {
      problem = "--start " + hex_number(start, 4) + " with --length " + hex_number(*job.length, 4) +
                " runs past the end of " + part;
      return std::nullopt;
    }
    last = start + *job.length - 1;
  }
  // Both ends belong to the range: 0x0100 to 0x01FF is 0x100 cells.
  return PartRange{start, last - start + 1};
}

}  // namespace eprom
