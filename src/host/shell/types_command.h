#pragma once

#include "host/options/options.h"

namespace eprom {

// eprom types [PATTERN]: the types and the catalogue's part numbers -t takes, each with its
// type and programming voltage; PATTERN, any case, keeps the lines whose name holds it.
int run_types(const Options& options);

}  // namespace eprom
