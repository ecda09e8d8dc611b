#pragma once
// The text of a line-input record (FILENM, OLD_PTH) as the zero-terminated DOS name that the
// file services take.

#include <array>
#include <cstddef>
#include <cstdint>

namespace eprom {

inline constexpr std::size_t kRecordText = 2;  // capacity, count, then the text

using LineRecord = std::array<uint8_t, 41>;

inline const char* record_name(const LineRecord& record) {
  return reinterpret_cast<const char*>(record.data() + kRecordText);
}

// Length of the drive and directory that begin a DOS name: up to and including its last "\"
// or "/", or the drive "X:" when it has no separator; 0 for a bare name.
std::size_t directory_length(const char* name);

}  // namespace eprom
