#pragma once
// The files identify, compare and read --dat take: images read as the other commands read
// them, and catalogues, which are read twice and so must be regular files.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/dat_index.h"
#include "host/options/options.h"

namespace eprom {

// The largest image identify and compare take: a raw file of any part's size, and more.
inline constexpr uint32_t kLargestArchiveImage = 16u << 20;

// The image `name` holds, from address 0 (less --offset) to its last byte, gaps as 0xFF, into
// `bytes`. Gives why it cannot be read, empty when it was.
std::string read_archive_image(const std::string& name, const JobOptions& job,
                               std::vector<uint8_t>& bytes);
// The name an image or catalogue is told by: "standard input" for "-".
std::string archive_file_shown(const std::string& name);
// Indexes the catalogue `name` into `index`. Gives why it cannot, empty when it did.
std::string open_catalogue(const std::string& name, DatIndex& index);

}  // namespace eprom
