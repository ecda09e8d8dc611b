#pragma once
// The --map picture of a part: one cell per byte in rows of 256, coloured by what the pass saw
// there, as a PNG file.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/files/file_replace.h"
#include "record/job_record.h"

namespace eprom {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr uint32_t kMapRowCells = 256;
inline constexpr uint32_t kMapLeastHeight = 256;

// The colour of a cell: a fixed scale from one pulse (green) through yellow and orange to
// fifteen (violet), failed red, a match green, a mismatch red, a plain read blue, a cell the
// pass did not touch grey.
Rgb cell_colour(CellState state);

// How many pixels a cell gets each way: enough to make the picture at least 256 high.
uint32_t map_scale(std::size_t cells);

// The file name of a record's map in `dir`: NNN-PASS.png, NNN the record's sequence number.
std::string map_file_name(const JobRecord& record);

// The map of `cells` as a PNG file's bytes; false with the reason when it cannot be made.
bool encode_map_png(const std::vector<CellState>& cells, std::vector<uint8_t>& png,
                    std::string& error);

// Writes the map of `cells` as a PNG file, replacing what the name held whole (a full disk or
// a kill leaves the old picture or the new one, never a part); false with the reason.
// `swept`: the folders already looked through for leftovers, as replace_file takes it.
bool write_map_png(const std::string& path, const std::vector<CellState>& cells, std::string& error,
                   SweptFolders* swept = nullptr);

}  // namespace eprom
