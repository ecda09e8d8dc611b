#include "host/launch/bindings.h"

namespace eprom {

std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock) {
  if (options.card == CardKind::kSim) return make_sim_card(options, bus, clock);
  return make_port_card(options, bus);
}

}  // namespace eprom
