#pragma once
// The files a run reads and writes must be different files: an image written over the socket
// file, or a log appended to it, would wreck the part the run works on. Checked at start,
// before the card is driven and before any output is opened (a trace or screen file is
// truncated as it opens).

#include "host/options/options.h"

namespace eprom {

// Throws StartError naming both when an output (the image a read writes, the log, trace, screen
// and printer files, the map directory's pictures, the fixture and socket files) is the same
// file as an input or another output: the same device and inode, or for a name not made yet
// the same path. An empty file name is refused too.
void refuse_shared_files(const Options& options);

}  // namespace eprom
