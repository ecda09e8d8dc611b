/*
 * Chooses the simulated or the real card from the options; on both paths the privilege drop runs
 * before a binding is returned.
 */
#include "host/launch/bindings.h"
#include "host/ports/io_port_access.h"
#include "host/ports/port_card.h"

namespace eprom {

std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock,
                                       IdCalls& ids) {
  if (options.card == CardKind::kSim) {
    drop_privileges(ids);
    return make_sim_card(options, bus, clock);
  }
  return bind_port_card(options, bus, std::make_unique<ProcessorIoPorts>(), ids);
}

}  // namespace eprom
