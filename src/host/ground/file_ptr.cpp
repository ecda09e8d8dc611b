/*
 * Opens a file for writing or throws StartError, so the pointer returned is never null.
 */
#include "host/ground/file_ptr.h"

#include <cerrno>
#include <cstring>

#include "host/ground/printable.h"
#include "host/ground/start_error.h"

namespace eprom {

FilePtr open_for_writing(const std::string& path, const char* what) {
  // Mode "w" empties an existing file at once.
  FilePtr f(std::fopen(path.c_str(), "w"));
  if (!f) {
    throw StartError(std::string("cannot write the ") + what + " file " + quoted(path) + ": " +
                     std::strerror(errno));
  }
  return f;
}

}  // namespace eprom
