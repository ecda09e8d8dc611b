#pragma once
// The MC68701 is programmed by its own fixture: the program fills the fixture's memory from
// the buffer and then leads the operator through the fixture's run, whose outcome the fixture
// shows on its lights.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG17 =
    "Install external +21 volt supply.\r\n"
    "Note: Center terminal is positive, outside is gnd.\r\n"
    "\r\n$";
inline constexpr std::string_view MSG18 = "Install MC68701 into 40 pin socket\r\n\r\n$";
inline constexpr std::string_view MSG19 =
    "Press the RESET button located on back left of programming\r\n"
    "fixture.\r\n"
    "Once reset has occured one of the three LEDs will turn on.\r\n"
    "\r\n"
    "GREEN - Passed blank test\r\n"
    "AMBER - Passed verify test\r\n"
    "RED   - Non-blank or defective\r\n"
    "\r\n"
    "WARNING: Do not press any key until processor is removed from socket!!!\r\n"
    "         Doing so may cause damage to programmer or processor!!!$";

// Copies BUFSIZE bytes of the buffer into the fixture's memory from address 0.
void DMP_TO_RAM(Program& prog);
// The transfer and the three instruction screens. Leaves CONTROL_PORT at 0x1C: the fixture
// keeps its programming state until the next device operation resets the card.
void program_mc68701(Program& prog);

}  // namespace eprom
