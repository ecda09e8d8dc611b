#pragma once
// The first parallel printer as BIOS printer service 00h gives it.

#include <cstdint>
#include <string>

namespace eprom {

// Status bits of the BIOS printer service.
inline constexpr uint8_t kPrinterTimeOut = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr uint8_t kPrinterAcknowledge = 0x40;
inline constexpr uint8_t kPrinterNotBusy = 0x80;

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one character to printer 0 and gives the status byte the printer answers with.
  virtual uint8_t print_char(uint8_t ch) = 0;
  // The program waits for a key: whatever was printed so far is one finished job.
  virtual void key_wait() {}
  // The host's words for the last refusal, where the binding has them.
  virtual std::string refusal_reason() const { return {}; }
};

// No printer attached: every character times out.
class NoPrinter final : public Printer {
 public:
  uint8_t print_char(uint8_t) override { return kPrinterTimeOut | kPrinterIoError; }
};

}  // namespace eprom
