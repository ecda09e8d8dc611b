/*
 * Each call builds a separate HostFiles, owned by the caller, with its own handle table.
 */
#include "host/files/files_choice.h"

namespace eprom {

std::unique_ptr<HostFiles> make_files() { return std::make_unique<HostFiles>(); }

}  // namespace eprom
