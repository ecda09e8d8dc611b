#pragma once

#include "host/options/options.h"

namespace eprom {

// eprom identify IMAGE... --dat FILE...: which catalogued ROMs each image is, exactly or as a
// dumping or wiring mistake makes it. Status 0 when every image was found, 1 when one was not,
// 2 for a file that cannot be read or is not good.
int run_identify(const Options& options);

// eprom compare A B: how two images relate. Status 0 when they are identical, 1 otherwise, 2
// for a file that cannot be read or is not a good image.
int run_compare(const Options& options);

}  // namespace eprom
