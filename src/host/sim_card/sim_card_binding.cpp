#include "host/sim_card/sim_card_binding.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/ports.h"
#include "host/files/image_files.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "platform/counted.h"
#include "platform/hex_text.h"
#include "sim/sim_card.h"

namespace eprom {

namespace {

ChipOptions chip_from(const SimCardAsked& asked) {
  Result<ChipOptions> chip = parse_chip_options(asked.chip);
  if (!chip) throw StartError(chip.error());
  return std::move(chip).value();
}

// The part's contents from the socket file, which is made erased when it is missing.
std::vector<uint8_t> socket_contents(SocketFile& socket, const std::string& path,
                                     const ChipOptions& chip) {
  if (const Result<void> opened = socket.open(path, chip.size); !opened)
    throw StartError(opened.error());
  const std::vector<uint8_t>& data = socket.contents();
  if (data.size() != chip.size) {
    const std::size_t held = std::min(data.size(), kLongestImage);
    std::string text = "the socket file " + quoted(path) + " holds " +
                       (data.size() > kLongestImage ? "more than " : "") + counted(held, "byte") +
                       ", but a " + chip.name + " holds " + std::to_string(chip.size) + " (" +
                       hex_number(chip.size, 4) + ")";
    // The file may well be a part of another type, kept from a run that named it.
    if (const std::string_view fits = part_type_of_size(data.size()); !fits.empty())
      text += "; it fits --chip " + std::string(fits);
    throw StartError(text);
  }
  return data;
}

// The fixture file is written only after a transfer: whether it can be is known at start.
void check_fixture_file(const std::optional<std::string>& path) {
  if (!path) return;
  const std::string problem = output_file_problem(*path);
  if (!problem.empty()) throw StartError("the fixture file " + quoted(*path) + " " + problem);
}

class SimCardBinding final : public CardBinding {
 public:
  SimCardBinding(const SimCardAsked& asked, PortBus& bus, Clock& clock)
      : card_(chip_from(asked), clock), socket_(asked.socket), fixture_(asked.fixture) {
    check_fixture_file(fixture_);
    if (socket_) card_.insert(socket_contents(socket_file_, *socket_, card_.chip()));
    card_.take_changed();
    card_.on_idle = [this] { save_socket(); };
    card_.on_fixture_filled = [this] { save_fixture(); };
    attachment_ = bus.attach(kCardFirstPort, kCardLastPort, card_);
  }

  SimCardBinding(const SimCardBinding&) = delete;
  SimCardBinding& operator=(const SimCardBinding&) = delete;

  ~SimCardBinding() override {
    attachment_ = PortBus::Attachment();
    ending_ = true;  // no WriteBackFailed from here on: what fails is told instead
    try {
      save_socket(true);
      if (!fixture_error_.empty()) save_fixture();
      for (const std::string& failure : take_write_back_failures()) tell_error(failure);
    } catch (...) {
      // Out of memory for a message at the very end: nothing is left to tell it with.
    }
  }

  std::vector<std::string> take_write_back_failures() override {
    std::vector<std::string> failures = std::move(sync_failures_);
    sync_failures_.clear();
    if (socket_ && !socket_error_.empty() && !socket_told_)
      failures.push_back(failure_text("socket", *socket_, socket_error_));
    if (fixture_ && !fixture_error_.empty() && !fixture_told_)
      failures.push_back(failure_text("fixture", *fixture_, fixture_error_));
    socket_told_ = socket_told_ || !socket_error_.empty();
    fixture_told_ = fixture_told_ || !fixture_error_.empty();
    return failures;
  }

  void end_run_on_failed_write_back() override { end_run_ = true; }
  void defer_sync() override { defer_sync_ = true; }
  void sync_now() override { save_socket(true); }
  void refused() override {
    socket_file_.unmake();
    socket_.reset();
  }

  std::string next_part(const std::optional<std::string>& socket) override {
    save_socket(true);
    // A part whose file could not be written stops the series: the next one must not be
    // taken for it.
    if (socket_ && !socket_error_.empty()) {
      const std::vector<std::string> failures = take_write_back_failures();
      return failures.empty() ? failure_text("socket", *socket_, socket_error_) : failures.front();
    }
    if (!socket) {
      card_.erase();
    } else {
      socket_file_ = SocketFile();  // the last part's file is let go
      socket_ = socket;
      try {
        card_.insert(socket_contents(socket_file_, *socket_, card_.chip()));
      } catch (const StartError& e) {
        socket_.reset();
        return e.what();
      }
    }
    card_.take_changed();
    return {};
  }

 private:
  // A failed write is tried again at the next chance; what still fails at the end is told.
  // `letting_go`: a write-back that must reach the disk (the part's last, or asked for).
  void save_socket(bool letting_go = false) {
    if (!socket_) return;
    const bool changed = card_.take_changed();
    if (!changed && socket_error_.empty() && letting_go && unsynced_) {
      // The name holds the part's contents already; they only have to reach the disk.
      if (const Result<void> synced = socket_file_.sync(); !synced)
        sync_failures_.push_back(sync_failure_text(synced.error()));
      unsynced_ = false;
      return;
    }
    if (!changed && socket_error_.empty()) return;
    const bool durable = letting_go || !defer_sync_;
    const Result<void> written = socket_file_.write(card_.contents(), durable);
    socket_error_ = written.error();
    if (written) {
      socket_told_ = false;
      unsynced_ = !durable;
      return;
    }
    end_run_if_asked();
  }

  void save_fixture() {
    if (!fixture_) return;
    const Result<void> written = write_image(*fixture_, card_.fixture());
    fixture_error_ = written.error();
    if (written) {
      fixture_told_ = false;
      return;
    }
    end_run_if_asked();
  }

  void end_run_if_asked() {
    if (!end_run_ || ending_) return;
    const std::vector<std::string> failures = take_write_back_failures();
    if (!failures.empty()) throw WriteBackFailed(failures.front());
  }

  static std::string failure_text(const char* what, const std::string& path,
                                  const std::string& error) {
    return std::string("cannot write the ") + what + " file " + quoted(path) + ": " + error +
           "; what the " + (std::string(what) == "socket" ? "part" : "fixture") +
           " now holds is lost";
  }

  std::string sync_failure_text(const std::string& error) const {
    return "cannot sync the socket file " + quoted(*socket_) + " to the disk: " + error +
           "; a power cut may still lose what the part now holds";
  }

  SimCard card_;
  SocketFile socket_file_;
  std::optional<std::string> socket_;
  std::optional<std::string> fixture_;
  std::string socket_error_;
  std::string fixture_error_;
  bool socket_told_ = false;  // the failure that stands has been handed out
  bool fixture_told_ = false;
  bool end_run_ = false;
  bool ending_ = false;
  bool defer_sync_ = false;
  bool unsynced_ = false;  // the socket file's last write-back is not yet synced
  std::vector<std::string> sync_failures_;
  PortBus::Attachment attachment_;
};

}  // namespace

std::unique_ptr<CardBinding> make_sim_card(const SimCardAsked& asked, PortBus& bus, Clock& clock) {
  return std::make_unique<SimCardBinding>(asked, bus, clock);
}

}  // namespace eprom
