#include "host/files/host_files.h"
#include "host/launch/bindings.h"

namespace eprom {

std::unique_ptr<DosFiles> make_files(const Options& /*options*/) {
  return std::make_unique<HostFiles>();
}

}  // namespace eprom
