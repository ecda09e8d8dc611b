#pragma once
// A real card: the card's five ports and the speaker's, granted, then root given up.

#include <memory>
#include <string>

#include "host/ground/card_binding.h"
#include "host/ground/privileges.h"
#include "host/ports/io_port_access.h"

namespace eprom {

// The kernel's file of the I/O ports, the one devport PATH that is opened with root's rights.
inline constexpr const char* kKernelPortFile = "/dev/port";

// A real card with the system calls handed in, so that tests can fake the grant and the id
// calls. `ports` serves --card ports: granted, then root given up. --card devport opens
// `kernel_port_file`, then gives up root; any other devport PATH is opened after root is gone.
// What a real card takes from the command line: the ports (--card ports), or a devport file.
struct PortCardAsked {
  bool devport = false;
  std::string devport_path = kKernelPortFile;
};

std::unique_ptr<CardBinding> bind_port_card(const PortCardAsked& asked, PortBus& bus,
                                            std::unique_ptr<IoPorts> ports, IdCalls& ids,
                                            const std::string& kernel_port_file = kKernelPortFile);

}  // namespace eprom
