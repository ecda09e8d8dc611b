#include "host/ports/port_card.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "common/console.h"
#include "device/ports.h"
#include "host/ground/start_error.h"
#include "host/ports/devport_access.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

struct PortRange {
  uint16_t first, last;
  const char* owner;
};

// Every port the program drives on a real machine; no other reaches the hardware.
constexpr PortRange kRealPorts[] = {
    {kCardFirstPort, kCardLastPort, "card"},
    {kSpeakerTimerData, kSpeakerTimerControl, "speaker timer"},
    {kSpeakerGate, kSpeakerGate, "speaker gate"},
};

class RealCard final : public CardBinding {
 public:
  // `release` gives up the device in a child process (see release_in_child).
  RealCard(PortBus& bus, std::unique_ptr<PortDevice> device, std::function<void()> release)
      : bus_(bus),
        device_(std::move(device)),
        release_(std::move(release)),
        exceptions_at_start_(std::uncaught_exceptions()) {
    for (const PortRange& r : kRealPorts)
      attachments_.push_back(bus.attach(r.first, r.last, *device_));
  }

  // A run that ends normally leaves the card as the program left it (the MC68701 operation
  // leaves the fixture's state on). One broken off in the middle of a pass (a signal, a failed
  // port write) may have left the programming supply on a part, or the speaker sounding: the
  // card goes idle as a reset leaves it. That goes over the bus, so that the trace has it too.
  ~RealCard() override {
    if (std::uncaught_exceptions() <= exceptions_at_start_) return;
    try {
      bus_.out(ADDR_LO_PORT, 0x00);
      bus_.out(ADDR_HI_PORT, kProgramPinBit);
      bus_.out(DATA_OUT_PORT, 0x00);
      bus_.out(CONTROL_PORT, kControlIdle);
      bus_.out(kSpeakerGate, bus_.in(kSpeakerGate) & static_cast<uint8_t>(~0x03));
    } catch (...) {
      // The port that failed is already being reported.
    }
  }

  void release_in_child() override { release_(); }

 private:
  PortBus& bus_;
  std::unique_ptr<PortDevice> device_;  // outlives the attachments
  std::function<void()> release_;
  int exceptions_at_start_;
  std::vector<PortBus::Attachment> attachments_;
};

std::string range_text(const PortRange& r) {
  if (r.first == r.last) return hex_number(r.first, 2);
  return hex_number(r.first, 2) + "-" + hex_number(r.last, 2);
}

uint16_t range_size(const PortRange& r) { return static_cast<uint16_t>(r.last - r.first + 1); }

void grant_all(IoPorts& ports) {
  for (const PortRange& r : kRealPorts) {
    const std::string why = ports.grant(r.first, range_size(r));
    if (!why.empty())
      throw StartError(std::string("--card ports: cannot have the ") + r.owner + "'s ports " +
                       range_text(r) + ": " + why);
  }
}

}  // namespace

std::unique_ptr<CardBinding> bind_port_card(const PortCardAsked& asked, PortBus& bus,
                                            std::unique_ptr<IoPorts> ports, IdCalls& ids,
                                            const std::string& kernel_port_file) {
  if (!asked.devport) {
    grant_all(*ports);
    drop_privileges(ids);
    IoPorts& granted = *ports;
    return std::make_unique<RealCard>(bus, std::move(ports), [&granted] {
      for (const PortRange& r : kRealPorts) granted.revoke(r.first, range_size(r));
    });
  }
  std::unique_ptr<DevPort> device;
  if (asked.devport_path != kernel_port_file) {
    // Any other file is opened with the user's own rights only, under sudo as in a
    // set-user-ID start, so that the option cannot reach a file the user may not touch.
    drop_privileges(ids);
    device = std::make_unique<DevPort>(asked.devport_path);
  } else {
    device = std::make_unique<DevPort>(asked.devport_path);
    drop_privileges(ids);
  }
  DevPort& file = *device;
  return std::make_unique<RealCard>(bus, std::move(device), [&file] { file.close_in_child(); });
}

}  // namespace eprom
