#pragma once

#include <cstdio>
#include <memory>

namespace eprom {

// A stdio stream closed at the end of its scope, where a close that fails has nobody left to
// tell; a file whose close must be checked is closed by hand (std::fclose(f.release())).
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace eprom
