#pragma once

#include <memory>

#include "host/ground/card_binding.h"
#include "host/ground/privileges.h"
#include "host/options/options.h"
#include "host/printer/printer_choice.h"
#include "platform/clock.h"
#include "platform/port_bus.h"

namespace eprom {

// The card and, for a real card, the speaker's ports; gives up root for good on the way (see
// privileges.h). Runs first, before any file or the terminal is opened: the simulated card
// needs no grant, so root goes at once, before its socket file is read; a real card's ports
// are granted first, then root goes.
std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock,
                                       IdCalls& ids);

// What a start checks before it touches the card, a file or the terminal: the simulated part
// and its settings, and the printer target. Throws StartError with the start's message.
void check_start(const Options& options);

// The printer's part of the options.
PrinterAsked printer_asked(const Options& options);

}  // namespace eprom
