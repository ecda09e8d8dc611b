#pragma once
// The PC speaker behind timer channel 2 and port 0x61: a tone turned on becomes a bell.

#include <cstdint>

#include "platform/pc.h"
#include "platform/port_bus.h"

namespace eprom {

class SpeakerBell final : public PortDevice {
 public:
  SpeakerBell(PortBus& bus, Bell& bell);
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  int tones() const { return tones_; }

 private:
  Bell& bell_;
  uint8_t gate_ = 0;  // port 0x61 as last written
  int tones_ = 0;
  PortBus::Attachment timer_;
  PortBus::Attachment gate_port_;
};

}  // namespace eprom
