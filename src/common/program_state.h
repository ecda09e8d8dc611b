#pragma once
// Everything the program remembers: the state record PARMS and the 64 KB memory buffer. There
// is one of each per run; the routines share them through the Program they are given.

#include <array>
#include <cstdint>
#include <vector>

#include "common/operation_observer.h"
#include "common/outcome.h"
#include "platform/pc.h"

namespace eprom {

// Highlight modes (CUR_FLAG).
inline constexpr uint8_t MENU_MODE = 0;
inline constexpr uint8_t DIRECTORY_MODE = 1;
inline constexpr uint8_t TYPE_LIST_MODE = 3;

inline constexpr uint8_t kEscPressed = 0x0F;  // ESC_FLAG after Esc at the install prompt
inline constexpr uint8_t kIntelligent = 0;    // ALG_TYPE
inline constexpr uint8_t kStandard = 1;
inline constexpr uint8_t kFileNameCapacity = 0x13;

template <std::size_t N>
constexpr std::array<uint8_t, N> filled(uint8_t value) {
  std::array<uint8_t, N> a{};
  a.fill(value);
  return a;
}

// The record of DOS line input: its capacity, the count of characters typed, then the text,
// ended by the CR that Enter stores. The file routines use it as a zero-ended name.
using LineRecord = std::array<uint8_t, 41>;
inline constexpr std::size_t kRecordText = 2;

constexpr LineRecord empty_line_record() {
  LineRecord r{};
  r[0] = kFileNameCapacity;
  return r;
}

// A text as bytes, without the C string's closing zero.
template <std::size_t N>
constexpr std::array<char, N - 1> text_template(const char (&s)[N]) {
  std::array<char, N - 1> a{};
  for (std::size_t i = 0; i + 1 < N; ++i) a[i] = s[i];
  return a;
}

// Every variable of the program. The routines take no values from each other: one writes a
// field and the next reads it, so each field says who does which.
struct PARMS {
  // 0x0F (kEscPressed) once Esc was pressed at the install prompt, else 0. Cleared at every
  // main-menu draw; the passes and the listing return at once when it is set.
  uint8_t ESC_FLAG = 0;
  // The selected type as the digit of its line on the type screen, "1" to "8". Only names the
  // type (DISP_ROM); what the card does follows ROM_SIZE.
  uint8_t ROM_TYPE = '1';
  // Width of the highlight bar in cells, less one: 0 on the menus, 11 in the browser.
  uint8_t CURSOR_SIZE = 0;
  // Transfer area the DOS file search fills with each file it finds (the browser).
  std::array<uint8_t, 60> DTA = filled<60>(0x20);
  // Highlight mode: MENU_MODE, DIRECTORY_MODE or TYPE_LIST_MODE; decides how the arrows move.
  uint8_t CUR_FLAG = MENU_MODE;
  // Highlight position, a screen position word (row high, column low).
  uint16_t CURSOR = 0;
  // The listing: blanks sent in one go (4 before each use).
  uint8_t NUM_CHAR = 0;
  // The listing: 0 lets the next CR or LF reach the printer as a control code, 1 once any
  // character has been sent.
  uint8_t FLAG = 0;
  // The listing: bytes on the current line, 0 to 16.
  uint8_t COUNTER = 0;
  // Scratch text shared by three routines that never run at once: the start address as typed
  // (first four bytes, BURN_EPROM), a listing line's address digits and its 16 bytes
  // (H_COPY, READ_ROM), and the inverted address of INV_ADDR.
  std::array<uint8_t, 40> NAMETEXT = filled<40>(0x20);
  // The current buffer byte, shown after "RAM:"; the running sum of CHECK_SUM.
  uint8_t RAM_DATA = 0;
  // The current device byte, shown after "ROM:".
  uint8_t ROM_DATA = 0;
  // 0x4000 while bit 6 of the high address port is held at 1 (the program pin of the 2764 and
  // 27128), 0 where that bit is A14. Set from ROM_SIZE at every card reset (INIT_ROM).
  uint16_t INIT_A14 = 0;
  // The device address counter: 0 after every card reset, 16 bits, wraps at 0xFFFF. CHECK_SUM
  // also leaves its result here.
  uint16_t ADDR_CNT = 0;
  // High byte of the selected type's last address: 0x1F (the 2764's) to 0xFF; 0x07 is the
  // MC68701. Written by the type selection; every device and file operation follows it.
  uint8_t ROM_SIZE = 0x1F;
  // Failed program pulses on the current byte, 0 to 15 (BURN_EPROM).
  uint8_t ERROR_CNT = 0;
  // Device address of the first buffer byte when programming; kept from one pass to the next
  // when Enter is pressed alone at the prompt.
  uint16_t START_ADDR = 0;
  // The programming algorithm: kIntelligent or kStandard (NEW_ALG).
  uint8_t ALG_TYPE = 0;
  // The count of the next counted wait (BUSSDELAY); the passes set it before each wait.
  uint16_t DELAY = 0;
  // The file name or search pattern as typed (F_FILE, the browser's P) or taken from the
  // browser's highlight.
  LineRecord FILENM = empty_line_record();
  // The browser's pattern, held while FILENM names a listed file (SAVE_PATH, RESTORE_PATH).
  LineRecord OLD_PTH = empty_line_record();
  // Bytes that the buffer and device operations act on; 0 stands for 65,536. Set by the type
  // selection, (ROM_SIZE + 1) * 256, and by a load to the count read.
  uint16_t BUFSIZE = 0x2000;
  // What a verify or blank check does at a byte that fails its test.
  AtMismatch at_mismatch = AtMismatch::kAsk;
  // How the last pass, listing or file routine ended; each sets it afresh.
  PassOutcome outcome;

  // The two texts whose digits are written in place before each display: the status line
  // (PRINT_ADDR) and the checksum (CHECK_SUM).
  std::array<char, 31> MSG13 = text_template("ADDR:         ROM:     RAM:   $");
  std::array<char, 58> CHK_MSG =
      text_template("Checksum:      \r\n\r\nDo you wish to add checksum to buffer?$");
};

inline constexpr std::size_t kBufferBytes = 0x10000;

// The program: its state, its buffer and the PC it runs on.
struct Program {
  explicit Program(Pc& pc_) : pc(pc_) {}
  Pc& pc;
  PARMS P;
  std::vector<uint8_t> BUFFER = std::vector<uint8_t>(kBufferBytes, 0);
  // Told where each operation begins and ends; none when nobody keeps a record.
  OperationObserver* operations = nullptr;
};

// BUFSIZE as a byte count: 0 stands for 65,536.
inline uint32_t byte_count(uint16_t bufsize) { return bufsize == 0 ? 0x10000u : bufsize; }

}  // namespace eprom
