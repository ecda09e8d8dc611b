#pragma once
// The clock behind the program's counted busy-waits (BUSSDELAY, the beep). The program counts;
// how long a count lasts is the clock's business: no time at all in virtual time, 50 ms / 0x5100
// in real time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eprom {

class Clock {
 public:
  virtual ~Clock() = default;
  // Busy-waits `counts` counts.
  virtual void wait(uint32_t counts) = 0;
  // Counts elapsed since the clock started; devices time their signals with it.
  virtual uint64_t now() const = 0;
  // The program has stopped waiting for the operator (ready) or is about to wait (rest): a
  // pass runs between the two. A real clock takes real-time scheduling for it.
  virtual void ready() {}
  virtual void rest() {}
  // What the run should be told about its timing once it is known (that real-time scheduling
  // was refused); empty otherwise.
  virtual std::string timing_note() const { return {}; }
};

// Time that passes only by waiting: a wait of n counts moves the clock on by n, at once.
class VirtualClock final : public Clock {
 public:
  void wait(uint32_t counts) override { now_ += counts; }
  uint64_t now() const override { return now_; }

 private:
  uint64_t now_ = 0;
};

// A watcher of the waits that needs each as it comes (the job record while the card may be
// programming, the stop signals, the progress), called directly rather than through a
// std::function.
class WaitWatcher {
 public:
  virtual void counted_wait(uint32_t counts) = 0;

 protected:
  ~WaitWatcher() = default;
};

// A clock that tells others of every wait before it passes it on (the trace, the terminal's
// refresh during long work), and keeps a running total of the waits, so that an observer that
// only needs how much was waited between two moments need not hear of each one.
class ObservedClock final : public Clock {
 public:
  using Observer = std::function<void(uint32_t counts)>;
  explicit ObservedClock(Clock& inner) : inner_(inner) {}
  // Observers hear every wait in the order they were added, after the watchers.
  void add_observer(WaitWatcher& observer) { observers_.push_back(&observer); }
  void add_observer(Observer observer) {
    calls_.push_back(std::make_unique<Call>(std::move(observer)));
    observers_.push_back(calls_.back().get());
  }
  // Heard before the observers, until removed.
  void add_watcher(WaitWatcher& watcher) { watchers_.push_back(&watcher); }
  void remove_watcher(const WaitWatcher& watcher) { std::erase(watchers_, &watcher); }
  void wait(uint32_t counts) override {
    counts_waited_ += counts;
    ++waits_;
    for (WaitWatcher* w : watchers_) w->counted_wait(counts);
    for (WaitWatcher* o : observers_) o->counted_wait(counts);
    inner_.wait(counts);
  }
  // Since the clock was made: the counts waited, and the number of waits.
  uint64_t counts_waited() const { return counts_waited_; }
  uint64_t waits() const { return waits_; }
  uint64_t now() const override { return inner_.now(); }
  void ready() override { inner_.ready(); }
  void rest() override { inner_.rest(); }
  std::string timing_note() const override { return inner_.timing_note(); }

 private:
  class Call final : public WaitWatcher {
   public:
    explicit Call(Observer call) : call_(std::move(call)) {}
    void counted_wait(uint32_t counts) override { call_(counts); }

   private:
    Observer call_;
  };
  Clock& inner_;
  std::vector<WaitWatcher*> observers_;
  std::vector<std::unique_ptr<Call>> calls_;
  std::vector<WaitWatcher*> watchers_;
  uint64_t counts_waited_ = 0;
  uint64_t waits_ = 0;
};

}  // namespace eprom
