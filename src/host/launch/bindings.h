#pragma once
// What stands behind the platform, made at start-up from the options. Each maker throws
// StartError with a one-line message when its binding cannot be had.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/launch/options.h"
#include "host/ports/privileges.h"
#include "host/printer/printer_targets.h"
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
  // In a child process the program starts, between fork and exec: gives up whatever of the
  // card the child must not inherit (a real card's port grant, its /dev/port). Makes system
  // calls only.
  virtual void release_in_child() {}
};

// The card and, for a real card, the speaker's ports; gives up root for good on the way (see
// privileges.h). Runs first, before any file or the terminal is opened: the simulated card
// needs no grant, so root goes at once, before its socket file is read; a real card's ports
// are granted first, then root goes.
std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock,
                                       IdCalls& ids);
// The simulated card alone: opens the socket file with the rights the process has.
std::unique_ptr<CardBinding> make_sim_card(const Options& options, PortBus& bus, Clock& clock);

std::unique_ptr<Clock> make_clock(bool real_time);
// `child_setup` runs in a printer command's process before the command (see CommandPrinter).
std::unique_ptr<JobPrinter> make_printer(const Options& options,
                                         std::function<void()> child_setup = {});
std::unique_ptr<DosFiles> make_files(const Options& options);

}  // namespace eprom
