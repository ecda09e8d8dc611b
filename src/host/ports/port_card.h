#pragma once
// A real card: the card's five ports and the speaker's, granted, then root given up.

#include <memory>

#include "host/launch/bindings.h"
#include "host/ports/io_port_access.h"
#include "host/ports/privileges.h"

namespace eprom {

// make_port_card with the system calls handed in, so that tests can fake the grant and the
// id calls. `ports` serves --card ports; --card devport opens options.devport_path.
std::unique_ptr<CardBinding> bind_port_card(const Options& options, PortBus& bus,
                                            std::unique_ptr<IoPorts> ports, IdCalls& ids);

}  // namespace eprom
