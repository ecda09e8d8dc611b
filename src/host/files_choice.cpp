#include "host/bindings.h"

namespace eprom {

std::unique_ptr<DosFiles> make_files(const Options& /*options*/) {
  return std::make_unique<NoDisk>();
}

}  // namespace eprom
