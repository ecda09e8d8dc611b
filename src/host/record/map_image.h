#pragma once
// The --map picture of a part: one cell per byte in rows of 256, coloured by what the pass saw
// there, as a PNG file. A title names the part, the pass, its outcome and the run; each row's
// address stands at its left and the columns' offsets above; a legend under the cells says
// what each colour means.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/files/file_replace.h"
#include "platform/result.h"
#include "record/job_record.h"

namespace eprom {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr uint32_t kMapRowCells = 256;
// The cells take this many pixels across and down whatever the part: a cell is two pixels
// wide, and as high as the rows leave room for (a 27512's one pixel, a 2764's eight).
inline constexpr uint32_t kMapCellsWide = 512;
inline constexpr uint32_t kMapCellsHigh = 256;

// The colour of a cell: a fixed scale from one pulse (green) through yellow and orange to
// fifteen (violet), failed red, a match green, a mismatch red, a plain read blue, a cell that
// read differently from read to read magenta, a cell the pass did not touch grey.
Rgb cell_colour(CellState state);

// Where a map's cells lie in its picture.
struct MapLayout {
  uint32_t rows = 0;  // of kMapRowCells cells
  uint32_t cell_width = 0, cell_height = 0;
  uint32_t left = 0, top = 0;  // the first cell's top left
  uint32_t label_every = 1;    // rows from one address at the left to the next
  uint32_t width = 0;          // of the whole picture
};
MapLayout map_layout(std::size_t cells);

// The file name of a record's map: RUN-NNN-PASS.png, RUN the run's id and NNN the record's
// sequence number, so that no run's maps take the names of another's.
std::string map_file_name(const JobRecord& record);

// The map of a record's cells as a PNG file's bytes, or the reason it cannot be made.
Result<std::vector<uint8_t>> encode_map_png(const JobRecord& record);

// Writes the map as a PNG file, replacing what the name held whole (a full disk or a kill
// leaves the old picture or the new one, never a part); fails with the reason.
Result<void> write_map_png(const std::string& path, const JobRecord& record);

}  // namespace eprom
