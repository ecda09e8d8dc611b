/*
 * Gives the caller a HostFiles as its DosFiles, whatever the options.
 */
#include "host/bindings.h"
#include "host/host_files.h"

namespace eprom {

std::unique_ptr<DosFiles> make_files(const Options& /*options*/) {
  return std::make_unique<HostFiles>();
}

}  // namespace eprom
