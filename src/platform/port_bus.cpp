/*
 * Finds the device behind a port from claimed ranges and reports port traffic to observers. An
 * Attachment owns one claim: making it adds a range, destroying it removes that range by id.
 * tabled_ repeats the search result for ports below kTabled, so add and remove both refill it.
 */
#include "platform/port_bus.h"

#include <algorithm>
#include <utility>

namespace eprom {

PortBus::Attachment::Attachment(PortBus& bus, uint16_t first, uint16_t last, PortDevice& device)
    : bus_(&bus), id_(bus.add(first, last, device)) {}

// The source keeps a null bus, so its destructor leaves alone the claim that now belongs here.
PortBus::Attachment::Attachment(Attachment&& other) noexcept
    : bus_(std::exchange(other.bus_, nullptr)), id_(other.id_) {}

PortBus::Attachment& PortBus::Attachment::operator=(Attachment&& other) noexcept {
  if (this != &other) {
    // The claim held so far must go first: once id_ is overwritten, its range could no longer be
    // found.
    if (bus_ != nullptr) bus_->remove(id_);
    bus_ = std::exchange(other.bus_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

PortBus::Attachment::~Attachment() {
  if (bus_ != nullptr) bus_->remove(id_);
}

void PortBus::remove_observer(PortObserver& observer) {
  std::erase(more_observers_, &observer);
  note_observers();
}

void PortBus::remove_read_hook(const void* reader) {
  std::erase_if(read_hooks_, [reader](const ReadHook& h) { return h.reader == reader; });
}

int PortBus::add(uint16_t first, uint16_t last, PortDevice& device) {
  const int id = next_id_++;
  ranges_.push_back(Range{id, first, last, &device});
  fill_table();
  return id;
}

void PortBus::remove(int id) {
  std::erase_if(ranges_, [id](const Range& r) { return r.id == id; });
  fill_table();
}

void PortBus::fill_table() {
  for (uint16_t port = 0; port < kTabled; ++port) tabled_[port] = find_in_ranges(port);
}

// Both ends of a range belong to it; null means that no claim covers the port.
PortDevice* PortBus::find_in_ranges(uint16_t port) const {
  // The latest claim wins, so a device can be put in front of another one.
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (port >= it->first && port <= it->last) return it->device;
  return nullptr;
}

void PortBus::tell_in(uint16_t port, uint8_t value) {
  if (observer_ != nullptr) observer_->port_in(port, value);
  for (PortObserver* o : more_observers_) o->port_in(port, value);
  // A hook hears its own port only, after the observers.
  for (const ReadHook& h : read_hooks_)
    if (port == h.port) h.call(h.reader, value);
}

void PortBus::tell_out(uint16_t port, uint8_t value) {
  if (observer_ != nullptr) observer_->port_out(port, value);
  for (PortObserver* o : more_observers_) o->port_out(port, value);
}

}  // namespace eprom
