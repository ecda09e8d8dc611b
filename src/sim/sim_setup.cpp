#include "host/bindings.h"

namespace eprom {

std::unique_ptr<CardBinding> make_sim_card(const Options& /*options*/, PortBus& /*bus*/,
                                           Clock& /*clock*/) {
  return std::make_unique<CardBinding>();
}

}  // namespace eprom
