#pragma once
// Raw memory images on the host's disk: the simulated part's contents and the fixture's memory.

#include <cstdint>
#include <string>
#include <vector>

namespace eprom {

// A longer file is read no further than one byte past this.
inline constexpr std::size_t kLongestImage = 0x100000;

enum class ImageRead { kOk, kMissing, kFailed };

// Reads the whole file (up to kLongestImage + 1 bytes) into `data`; kFailed with the reason in
// `error` when it cannot be read.
ImageRead read_image(const std::string& path, std::vector<uint8_t>& data, std::string& error);
// Writes a new file beside the old one and renames it over it, so that the file always holds
// either the old image or the new one. Gives false and the reason.
bool write_image(const std::string& path, const uint8_t* data, std::size_t size,
                 std::string& error);

}  // namespace eprom
