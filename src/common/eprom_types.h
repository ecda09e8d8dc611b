#pragma once
// What the program knows of each EPROM type, in one table: the type digit kept in ROM_TYPE, the
// name shown, ROM_SIZE (the size in 256-byte pages, less one), the size in bytes, what pin 27
// of the socket carries, the programming voltage and the makers' parts listed for it.
// Device behaviour follows ROM_SIZE alone; the digit only names the type.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view TYP8 = "2764$";
inline constexpr std::string_view TYP8_A = "2764A$";
inline constexpr std::string_view TYP16 = "27128$";
inline constexpr std::string_view TYP16_A = "27128A$";
inline constexpr std::string_view TYP32 = "27256$";
inline constexpr std::string_view TYP32_A = "27256A$";
inline constexpr std::string_view TYP64 = "27512$";
inline constexpr std::string_view TYP701 = "MC68701$";

// The catalogues: nine lines of 52 characters each for rows 15 to 23, so that each one wholly
// covers the one shown before it.
inline constexpr std::string_view T_64S =
    " AMD 2764                     ATMEL AT27HC641       \r\n"
    " Fujitsu MBM2764/MBM27C64     Generic 2764/27C64    \r\n"
    " Hitachi HN482764/HN27C64     GI 27C64              \r\n"
    " Intel 2764                   Greenwich GR2764      \r\n"
    " Mitsubishi M5L2764           Mostek TS27C64/MK2764 \r\n"
    " NEC uPD2764/uPD27C64         National NMC27C64     \r\n"
    " SEEQ 2764                    OKI MSM2764/MSM2764RS \r\n"
    " TI TMS2764                   SGS M2764             \r\n"
    " Toshiba TMM2764D/TMM2764DI                         $";
inline constexpr std::string_view T_64AS =
    " AMD 2764A                                          \r\n"
    " Intel 2764A/27C64/P2764A                           \r\n"
    " Generic 2764A                                      \r\n"
    " SGS M2764A                                         \r\n"
    " Toshiba TMM2764AD/TMM2764AP                        \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";
inline constexpr std::string_view T_128S =
    " AMD 27128                      Generic 27128/27C128\r\n"
    " Fujitsu MBM27128/MBM27C128     GI  27C128          \r\n"
    " Hitachi HN4827128G/HN4827128P  Greenwich GR27128   \r\n"
    " Intel 27128                    OKI MSM27128AS      \r\n"
    " Mitsubishi M5L27128                                \r\n"
    " NEC uPD27128                                       \r\n"
    " SEEQ 27128                                         \r\n"
    " TI TMS27128                                        \r\n"
    " Toshiba TMM27128D/TMM27128DI                       $";
inline constexpr std::string_view T_128AS =
    " AMD 27128A                                         \r\n"
    " Intel 27128A/P27128A                               \r\n"
    " Toshiba TMM27128AD/TMM27128AP                      \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";
inline constexpr std::string_view T_256S =
    "AMD Am27256           Mitsubishi M5L27256K          \r\n"
    "Fujitsu MBM27C256     Mostek TS27C256               \r\n"
    "Generic 27256         NEC uPD27256/uPD27C256        \r\n"
    "GI 27256              Toshiba TMM27256D/TC57256D    \r\n"
    "Hitachi HN27256                                     \r\n"
    "Hitachi HN27C256                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";
inline constexpr std::string_view T_256AS =
    "Hitachi HN27256G                                    \r\n"
    "Fujitsu MBM27256/MBM27256-__-X                      \r\n"
    "Toshiba TMM27256AD/TMM27256AP                       \r\n"
    "Intel 27256                                         \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";
inline constexpr std::string_view T_512S =
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";
inline constexpr std::string_view T_701S =
    " Motorola MC68701                                   \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    \r\n"
    "                                                    $";

// Pin 27 of the 28-pin socket: the program pin on the 2764 and 27128, address line A14 on the
// 27256 and 27512 (which are then pulsed by chip select). The MC68701 is not in the socket.
enum class Pin27 : uint8_t { kProgramPin, kA14, kNone };

struct EpromType {
  uint8_t digit;          // ROM_TYPE, "1" to "8"
  std::string_view name;  // as DISP_ROM shows it, "$"-ended
  uint8_t rom_size;       // ROM_SIZE
  uint32_t size;          // bytes: (ROM_SIZE + 1) * 256
  Pin27 pin27;
  std::string_view vpp;        // as the type screen gives it; empty for the MC68701
  std::string_view catalogue;  // the makers' parts, nine lines for rows 15 to 23
};

inline constexpr std::array<EpromType, 8> kEpromTypes = {{
    {'1', TYP8, 0x1F, 0x2000, Pin27::kProgramPin, "21.0v", T_64S},
    {'2', TYP8_A, 0x1F, 0x2000, Pin27::kProgramPin, "12.5v", T_64AS},
    {'3', TYP16, 0x3F, 0x4000, Pin27::kProgramPin, "21.0v", T_128S},
    {'4', TYP16_A, 0x3F, 0x4000, Pin27::kProgramPin, "12.5v", T_128AS},
    {'5', TYP32, 0x7F, 0x8000, Pin27::kA14, "21.0v", T_256S},
    {'6', TYP32_A, 0x7F, 0x8000, Pin27::kA14, "12.5v", T_256AS},
    {'7', TYP64, 0xFF, 0x10000, Pin27::kA14, "21.0v", T_512S},
    {'8', TYP701, 0x07, 0x800, Pin27::kNone, "", T_701S},
}};

constexpr bool is_type_digit(uint8_t digit) { return digit >= '1' && digit <= '8'; }

// The type of a digit; anything but "1" to "7" names the MC68701, as DISP_ROM has it.
constexpr const EpromType& eprom_type(uint8_t digit) {
  return kEpromTypes[is_type_digit(digit) ? digit - '1' : kEpromTypes.size() - 1];
}

// ROM_SIZE of the sizes that need telling apart.
inline constexpr uint8_t kSize27256 = eprom_type('5').rom_size;
inline constexpr uint8_t kSize27512 = eprom_type('7').rom_size;
inline constexpr uint8_t kSizeMc68701 = eprom_type('8').rom_size;

// Whether the parts of this ROM_SIZE have A14 on pin 27: their address goes out with bit 6 as
// A14, and they are pulsed by chip select.
constexpr bool pin27_is_a14(uint8_t rom_size) {
  for (const EpromType& type : kEpromTypes)
    if (type.rom_size == rom_size) return type.pin27 == Pin27::kA14;
  return false;
}

// The type's name as DISP_ROM shows it ("27256").
std::string type_name(const EpromType& type);
// The type of a name as DISP_ROM shows it, in any case; none for any other name.
const EpromType* find_eprom_type(std::string_view name);

// The name of the selected type at the cursor.
void DISP_ROM(Program& prog);

}  // namespace eprom
