#pragma once
// The text of a line-input record (FILENM, OLD_PTH) as the zero-terminated DOS name that the
// file services take.

#include <cstddef>

#include "common/program_state.h"

namespace eprom {

inline const char* record_name(const LineRecord& record) {
  return reinterpret_cast<const char*>(record.data() + kRecordText);
}

// Length of the drive and directory that begin a DOS name: up to and including its last "\"
// or "/", or the drive "X:" when it has no separator; 0 for a bare name.
std::size_t directory_length(const char* name);

}  // namespace eprom
