#include "host/files/files_choice.h"

#include "host/files/host_files.h"

namespace eprom {

std::unique_ptr<DosFiles> make_files() { return std::make_unique<HostFiles>(); }

}  // namespace eprom
