#pragma once
// The main menu: the program's one loop, its dispatch table and the end of the program.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view ALG0 = "Intelligent$";
inline constexpr std::string_view ALG1 = "Standard$";

// The title carries the project's version (CMakeLists.txt).
// clang-format off
inline constexpr std::string_view MENU =
    "          EPROM PROGRAMMER     V" EPROM_VERSION "\r\n"
    "\r\n"
    "    Current Eprom Type:\r\n"
    "    Algorithm Selected:\r\n"
    "\r\n"
    "    m ........ Copy EPROM  to MEMORY\r\n"
    "    g ........ Copy EPROM  to DISK\r\n"
    "    p ........ Copy MEMORY to EPROM\r\n"
    "    j ........ Copy MEMORY to DISK\r\n"
    "    k ........ Copy DISK   to EPROM\r\n"
    "    d ........ Copy DISK   to MEMORY\r\n"
    "    e ........ Convert EXE format to BIOS format\r\n"
    "    h ........ Hardcopy of EPROM\r\n"
    "    b ........ Blank check EPROM\r\n"
    "    c ........ Calculate Checksum of MEMORY\r\n"
    "    s ........ Select EPROM type\r\n"
    "    v ........ Verify EPROM with MEMORY\r\n"
    "    a ........ Select programming Algorithm\r\n"
    "    q or x.... Return to DOS\r\n"
    "\r\n"
    "\r\n"
    "    Enter selection $";
// clang-format on

// Runs the menu until the operator ends the program; gives the return code for DOS.
int MAIN(Program& prog);
// "Invalid function was called" on row 23, and a beep.
void FUNC_ERR(Program& prog);
// Clears the screen and gives the cursor back its DOS shape and place.
void RET_TO_DOS(Program& prog);

}  // namespace eprom
