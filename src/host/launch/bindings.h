#pragma once
// What stands behind the platform, made at start-up from the options. Each maker throws
// StartError with a one-line message when its binding cannot be had.

#include <memory>
#include <stdexcept>
#include <string>

#include "host/launch/options.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/port_bus.h"
#include "platform/printer.h"

namespace eprom {

struct StartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Owns whatever the card binding attached to the bus; its end detaches it (and, for the
// simulated card, writes the socket back).
class CardBinding {
 public:
  virtual ~CardBinding() = default;
};

// The card and, for a real card, the speaker's ports. Runs first, before any file or the
// terminal is opened, so that a real-port grant can drop privileges at once.
std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock);
std::unique_ptr<CardBinding> make_sim_card(const Options& options, PortBus& bus, Clock& clock);
std::unique_ptr<CardBinding> make_port_card(const Options& options, PortBus& bus);

std::unique_ptr<Clock> make_clock(bool real_time);
std::unique_ptr<Printer> make_printer(const Options& options);
std::unique_ptr<DosFiles> make_files(const Options& options);

}  // namespace eprom
