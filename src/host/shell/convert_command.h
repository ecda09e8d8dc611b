#pragma once

#include "host/options/options.h"

namespace eprom {

// eprom convert IMAGE OUT: IMAGE read as program, verify and checksum read it, into the
// buffer's addresses, and written in OUT's format as read writes a part, with no card.
int run_convert(const Options& options);

}  // namespace eprom
