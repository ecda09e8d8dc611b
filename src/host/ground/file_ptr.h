#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace eprom {

// A stdio stream closed at the end of its scope, where a close that fails has nobody left to
// tell; a file whose close must be checked is closed by hand (std::fclose(f.release())).
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens an output the user named (the `what` file: "trace", "screen") at start, so that a name
// that cannot be written is refused before the card is driven, not found out when the run is
// over; throws StartError naming the file and the host's reason.
FilePtr open_for_writing(const std::string& path, const char* what);

}  // namespace eprom
