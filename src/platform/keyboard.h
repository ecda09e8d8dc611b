#pragma once
// The keyboard as the BIOS gives it: every key press is a character code and a scan code.

#include <cstdint>

namespace eprom {

struct KeyPress {
  uint8_t ascii = 0;  // 0 for keys without a character: arrows, Home, function keys ...
  uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Scan codes the program tests.
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanDown = 0x50;

// What stands behind BIOS keyboard service 00h: a terminal, a script, a fuzzer.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key press.
  virtual KeyPress read_key() = 0;
};

}  // namespace eprom
