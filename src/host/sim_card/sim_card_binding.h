#pragma once
// The simulated card as the program binds it: the model on the bus, the part's contents kept
// in --socket FILE (locked for the run) and the fixture's memory given to --fixture FILE.

#include <memory>

#include "host/ground/card_binding.h"
#include "host/options/options.h"
#include "platform/clock.h"
#include "platform/port_bus.h"

namespace eprom {

// Opens the socket file with the rights the process has; throws StartError for a socket or
// fixture file that cannot serve, or for a --chip the model does not know.
std::unique_ptr<CardBinding> make_sim_card(const Options& options, PortBus& bus, Clock& clock);

}  // namespace eprom
