#pragma once
// Passes every port access on to several observers (the trace and the job record).

#include <vector>

#include "platform/port_bus.h"

namespace eprom {

class BusTee final : public PortObserver {
 public:
  void add(PortObserver* observer) {
    if (observer != nullptr) observers_.push_back(observer);
  }
  void port_out(uint16_t port, uint8_t value) override {
    for (PortObserver* o : observers_) o->port_out(port, value);
  }
  void port_in(uint16_t port, uint8_t value) override {
    for (PortObserver* o : observers_) o->port_in(port, value);
  }

 private:
  std::vector<PortObserver*> observers_;
};

}  // namespace eprom
