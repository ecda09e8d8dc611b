#pragma once
// The simulated card as the program binds it: the model on the bus, the part's contents kept
// in --socket FILE (locked for the run) and the fixture's memory given to --fixture FILE.

#include <memory>
#include <optional>
#include <string>

#include "host/ground/card_binding.h"
#include "platform/clock.h"
#include "platform/port_bus.h"

namespace eprom {

// Opens the socket file with the rights the process has; throws StartError for a socket or
// fixture file that cannot serve, or for a --chip the model does not know.
// What the simulated card takes from the command line.
struct SimCardAsked {
  std::string chip = "2764";           // --chip TYPE[,...]
  std::optional<std::string> socket;   // --socket FILE
  std::optional<std::string> fixture;  // --fixture FILE
};

std::unique_ptr<CardBinding> make_sim_card(const SimCardAsked& asked, PortBus& bus, Clock& clock);

}  // namespace eprom
