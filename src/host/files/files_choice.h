#pragma once

#include <memory>

#include "host/files/host_files.h"

namespace eprom {

// The program's DOS files, kept in the directory it was started in.
std::unique_ptr<HostFiles> make_files();

}  // namespace eprom
