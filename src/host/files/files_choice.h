#pragma once

#include <memory>

#include "platform/dos_files.h"

namespace eprom {

// The program's DOS files, kept in the directory it was started in.
std::unique_ptr<DosFiles> make_files();

}  // namespace eprom
