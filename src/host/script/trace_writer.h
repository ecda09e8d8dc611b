#pragma once
// The --trace file: every port access and every counted wait, in order, one a line.

#include <cstdint>
#include <cstdio>

#include "platform/port_bus.h"

namespace eprom {

class TraceWriter final : public PortObserver {
 public:
  explicit TraceWriter(std::FILE* out) : out_(out) {}
  void port_out(uint16_t port, uint8_t value) override;
  void port_in(uint16_t port, uint8_t value) override;
  void wait(uint32_t counts);

 private:
  std::FILE* out_;
};

}  // namespace eprom
