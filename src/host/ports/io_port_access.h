#pragma once
// The card's and the speaker's ports through the processor's IN and OUT instructions, once
// the kernel has granted them to the process (ioperm).

#include <cstdint>
#include <string>

#include "platform/port_bus.h"

namespace eprom {

class IoPorts : public PortDevice {
 public:
  // Asks for `count` ports from `first`; gives "" or why they were refused.
  virtual std::string grant(uint16_t first, uint16_t count) = 0;
  // Gives up ports granted before. The grant is inherited across fork and kept across exec,
  // so a child process the program starts calls this before it runs its command.
  virtual void revoke(uint16_t first, uint16_t count) = 0;
};

// The real thing: x86 Linux only. Elsewhere every grant is refused with the reason.
class ProcessorIoPorts final : public IoPorts {
 public:
  std::string grant(uint16_t first, uint16_t count) override;
  void revoke(uint16_t first, uint16_t count) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
};

}  // namespace eprom
