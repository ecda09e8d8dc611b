#pragma once
// Everything the program remembers: the state record PARMS and the 64 KB memory buffer. There
// is one of each per run; the routines share them through the Program they are given.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace eprom {

// Highlight modes (CUR_FLAG).
inline constexpr uint8_t MENU_MODE = 0;
inline constexpr uint8_t DIRECTORY_MODE = 1;
inline constexpr uint8_t TYPE_LIST_MODE = 3;

inline constexpr uint8_t kEscPressed = 0x0F;  // ESC_FLAG after Esc at the install prompt
inline constexpr uint8_t kFileNameCapacity = 0x13;

// ROM_SIZE of the types that need telling apart.
inline constexpr uint8_t kSize2764 = 0x1F;
inline constexpr uint8_t kSize27128 = 0x3F;
inline constexpr uint8_t kSize27256 = 0x7F;
inline constexpr uint8_t kSize27512 = 0xFF;
inline constexpr uint8_t kSizeMc68701 = 0x07;

template <std::size_t N>
constexpr std::array<uint8_t, N> filled(uint8_t value) {
  std::array<uint8_t, N> a{};
  a.fill(value);
  return a;
}

// Line-input record: capacity, count, then the text.
constexpr std::array<uint8_t, 41> empty_line_record() {
  std::array<uint8_t, 41> r{};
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

struct PARMS {
  uint8_t ESC_FLAG = 0;
  uint8_t ROM_TYPE = '1';
  uint8_t CURSOR_SIZE = 0;
  std::array<uint8_t, 60> DTA = filled<60>(0x20);
  uint8_t CUR_FLAG = MENU_MODE;
  uint16_t CURSOR = 0;
  uint8_t NUM_CHAR = 0;
  uint8_t FLAG = 0;
  uint8_t COUNTER = 0;
  std::array<uint8_t, 40> NAMETEXT = filled<40>(0x20);
  uint8_t RAM_DATA = 0;
  uint8_t ROM_DATA = 0;
  uint16_t INIT_A14 = 0;
  uint16_t ADDR_CNT = 0;
  uint8_t ROM_SIZE = kSize2764;
  uint8_t ERROR_CNT = 0;
  uint16_t START_ADDR = 0;
  uint8_t ALG_TYPE = 0;
  uint16_t DELAY = 0;
  std::array<uint8_t, 41> FILENM = empty_line_record();
  std::array<uint8_t, 41> OLD_PTH = empty_line_record();
  uint16_t BUFSIZE = 0x2000;

  // The two texts whose digits are written in place before each display.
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
};

// BUFSIZE as a byte count: 0 stands for 65,536.
inline uint32_t byte_count(uint16_t bufsize) { return bufsize == 0 ? 0x10000u : bufsize; }

}  // namespace eprom
