#pragma once
// Choosing the EPROM type, with the makers' parts that match the highlighted one. The choice
// sets ROM_TYPE, ROM_SIZE and BUFSIZE; it touches neither the card nor the buffer.

#include <cstdint>
#include <string_view>

#include "menus/parms.h"

namespace eprom {

inline constexpr std::string_view MSG1 =
    "Enter EPROM type\r\n"
    "\r\n"
    "1 ... 2764   (Vpp=21.0v) 0 - 1FFF\r\n"
    "2 ... 2764A  (Vpp=12.5v) 0 - 1FFF\r\n"
    "3 ... 27128  (Vpp=21.0v) 0 - 3FFF\r\n"
    "4 ... 27128A (Vpp=12.5v) 0 - 3FFF\r\n"
    "5 ... 27256  (Vpp=21.0v) 0 - 7FFF\r\n"
    "6 ... 27256A (Vpp=12.5v) 0 - 7FFF\r\n"
    "7 ... 27512  (Vpp=21.0v) 0 - FFFF\r\n"
    "8 ... MC68701\r\n$";
inline constexpr std::string_view ERR12 = "Invalid EPROM type entered$";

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

void GET_SIZE(Program& prog);
// Takes the type digit into ROM_TYPE and gives BUFSIZE the full size of ROM_SIZE.
void F_ROM(Program& prog, uint8_t digit);
// A key that names no type: a beep, the message, one key, and back to the menu.
void ROM_ERR(Program& prog);

}  // namespace eprom
