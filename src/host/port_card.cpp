#include "host/port_card.h"

#include <cstdio>
#include <utility>

#include "device/ports.h"
#include "host/devport_access.h"
#include "platform/console.h"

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
  RealCard(PortBus& bus, std::unique_ptr<PortDevice> device) : device_(std::move(device)) {
    for (const PortRange& r : kRealPorts) attachments_.push_back(bus.attach(r.first, r.last, *device_));
  }

 private:
  std::unique_ptr<PortDevice> device_;  // outlives the attachments
  std::vector<PortBus::Attachment> attachments_;
};

std::string range_text(const PortRange& r) {
  char text[32];
  if (r.first == r.last) std::snprintf(text, sizeof text, "0x%02X", r.first);
  else std::snprintf(text, sizeof text, "0x%02X-0x%02X", r.first, r.last);
  return text;
}

std::unique_ptr<PortDevice> granted(std::unique_ptr<IoPorts> ports) {
  for (const PortRange& r : kRealPorts) {
    const std::string why = ports->grant(r.first, static_cast<uint16_t>(r.last - r.first + 1));
    if (!why.empty())
      throw StartError(std::string("--card ports: cannot have the ") + r.owner + "'s ports " +
                       range_text(r) + ": " + why);
  }
  return ports;
}

}  // namespace

std::unique_ptr<CardBinding> bind_port_card(const Options& options, PortBus& bus,
                                            std::unique_ptr<IoPorts> ports, IdCalls& ids) {
  std::unique_ptr<PortDevice> device;
  if (options.card == CardKind::kPorts) {
    device = granted(std::move(ports));
    drop_privileges(ids);
  } else if (options.devport_path != Options{}.devport_path && started_set_id(ids)) {
    // A set-user-ID start opens another file only with the user's own rights, so that the
    // option cannot write into a file the user may not touch.
    drop_privileges(ids);
    device = std::make_unique<DevPort>(options.devport_path);
  } else {
    device = std::make_unique<DevPort>(options.devport_path);
    drop_privileges(ids);
  }
  return std::make_unique<RealCard>(bus, std::move(device));
}

std::unique_ptr<CardBinding> make_port_card(const Options& options, PortBus& bus) {
  SystemIdCalls ids;
  return bind_port_card(options, bus, std::make_unique<ProcessorIoPorts>(), ids);
}

}  // namespace eprom
