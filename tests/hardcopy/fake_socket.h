#pragma once
// A stand-in for the card with a part in its socket: DATA_IN_PORT answers the byte of `bytes`
// at the address latched on the two address ports, masked to the part's address lines. Every
// other port reads as open bus.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/ports.h"
#include "platform/port_bus.h"
#include "platform/printer.h"

namespace eprom::testing {

class FakeSocket final : public PortDevice {
 public:
  FakeSocket(PortBus& bus, std::vector<uint8_t> bytes, uint16_t address_mask)
      : bytes_(std::move(bytes)),
        mask_(address_mask),
        claim_(bus.attach(kCardFirstPort, kCardLastPort, *this)) {}

  uint8_t in(uint16_t port) override {
    if (port != DATA_IN_PORT) return 0xFF;
    const uint16_t address = static_cast<uint16_t>(((high_ << 8) | low_) & mask_);
    return address < bytes_.size() ? bytes_[address] : 0xFF;
  }
  void out(uint16_t port, uint8_t value) override {
    if (port == ADDR_LO_PORT) low_ = value;
    if (port == ADDR_HI_PORT) high_ = value;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint16_t mask_;
  uint8_t low_ = 0;
  uint8_t high_ = 0;
  PortBus::Attachment claim_;
};

// Paper: keeps every character offered, the refused ones too, and answers `answer` once it has
// taken `accepted` characters (0x10 before that).
class PaperPrinter final : public Printer {
 public:
  uint8_t print_char(uint8_t ch) override {
    if (paper.empty() && on_first) on_first();
    paper.push_back(static_cast<char>(ch));
    return paper.size() <= accepted ? kPrinterSelected : answer;
  }
  std::string paper;
  std::size_t accepted = SIZE_MAX;
  uint8_t answer = kPrinterIoError;
  std::function<void()> on_first;
};

}  // namespace eprom::testing
