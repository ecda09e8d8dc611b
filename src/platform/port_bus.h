#pragma once
// The PC's I/O port bus: byte-wide IN and OUT by port number. Devices (the programmer card, the
// speaker) attach to port ranges; a port nobody answers reads 0xFF, as an open bus does.

#include <array>
#include <cstdint>
#include <vector>

namespace eprom {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

// Sees every access, in order (the --trace file).
class PortObserver {
 public:
  virtual ~PortObserver() = default;
  virtual void port_out(uint16_t port, uint8_t value) = 0;
  virtual void port_in(uint16_t port, uint8_t value) = 0;
};

// The last value written to each of a few neighbouring ports, and how many writes each has
// had. The bus keeps it up to date itself, so that an observer that needs the ports' state only
// at reads and waits pays nothing for every write it would otherwise have to hear of.
struct PortLatch {
  static constexpr std::size_t kPorts = 8;
  explicit PortLatch(uint16_t first_port) : first(first_port) {}
  void write(uint16_t port, uint8_t v) {
    const auto i = static_cast<uint16_t>(port - first);
    if (i < kPorts) {
      value[i] = v;
      ++writes[i];
    }
  }
  uint16_t first;
  std::array<uint8_t, kPorts> value{};
  std::array<uint32_t, kPorts> writes{};
};

class PortBus {
 public:
  // A device's claim on a range of ports; the claim ends with the object.
  class Attachment {
   public:
    Attachment() = default;
    Attachment(PortBus& bus, uint16_t first, uint16_t last, PortDevice& device);
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment();

   private:
    PortBus* bus_ = nullptr;
    int id_ = 0;
  };

  [[nodiscard]] Attachment attach(uint16_t first, uint16_t last, PortDevice& device) {
    return Attachment(*this, first, last, device);
  }

  // Inline, as the passes' every cycle goes through them: a run with no trace and no job
  // record pays a table look-up and the device's own call.
  uint8_t in(uint16_t port) {
    PortDevice* device = find(port);
    const uint8_t value = device != nullptr ? device->in(port) : 0xFF;
    if (observed_ || !read_hooks_.empty()) [[unlikely]]
      tell_in(port, value);
    return value;
  }
  void out(uint16_t port, uint8_t value) {
    // The latch first, while the port and value are at hand: no observer looks at it.
    if (latch_kept_) latch_.write(port, value);
    if (observed_) [[unlikely]]
      tell_out(port, value);
    if (PortDevice* device = find(port)) device->out(port, value);
  }

  // The trace's place; further observers (the job record) are added beside it, and all see
  // every access in the order they were set and added.
  void set_observer(PortObserver* observer) {
    observer_ = observer;
    note_observers();
  }
  void add_observer(PortObserver& observer) {
    more_observers_.push_back(&observer);
    note_observers();
  }
  // A reader that hears only the reads of one port, through a plain call, and looks at the
  // writes in the bus's latch: T::port_read(uint8_t value) is called after each read of `port`.
  template <class T>
  void add_read_hook(uint16_t port, T& reader) {
    read_hooks_.push_back(ReadHook{
        port, &reader, [](void* r, uint8_t value) { static_cast<T*>(r)->port_read(value); }});
  }
  void remove_read_hook(const void* reader);
  // Has the bus keep a latch of the eight ports from `first` on, from now on. There is one
  // latch; later calls give the same one (and must name the same ports).
  const PortLatch& keep_latch(uint16_t first) {
    if (!latch_kept_) latch_ = PortLatch(first);
    latch_kept_ = true;
    return latch_;
  }
  void remove_observer(PortObserver& observer);

 private:
  struct Range {
    int id;
    uint16_t first, last;
    PortDevice* device;
  };
  PortDevice* find(uint16_t port) const {
    return port < kTabled ? tabled_[port] : find_in_ranges(port);
  }
  PortDevice* find_in_ranges(uint16_t port) const;
  void tell_in(uint16_t port, uint8_t value);
  void tell_out(uint16_t port, uint8_t value);
  void note_observers() { observed_ = observer_ != nullptr || !more_observers_.empty(); }
  void fill_table();
  int add(uint16_t first, uint16_t last, PortDevice& device);
  void remove(int id);

  std::vector<Range> ranges_;
  // Who answers each port of the PC's first 1 KB of I/O space (all its cards decode), looked
  // up once at each claim rather than at every access.
  static constexpr uint16_t kTabled = 0x400;
  std::array<PortDevice*, kTabled> tabled_{};
  int next_id_ = 1;
  PortObserver* observer_ = nullptr;
  std::vector<PortObserver*> more_observers_;
  bool observed_ = false;  // by observer_ or more_observers_
  struct ReadHook {
    uint16_t port = 0;
    void* reader = nullptr;
    void (*call)(void* reader, uint8_t value) = nullptr;
  };
  std::vector<ReadHook> read_hooks_;
  PortLatch latch_{0};
  bool latch_kept_ = false;
};

}  // namespace eprom
