#pragma once
// The screen as text: 25 rows of characters, the attributes in hex, and the cursor.

#include <string>

#include "platform/video.h"

namespace eprom {

std::string dump_screen(const VideoMemory& video);

}  // namespace eprom
