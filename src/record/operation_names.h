#pragma once
// The names the record gives operations, outcomes and diagnoses.

#include <string>

namespace eprom {

// The main menu's words for the entry of this key letter, with the blanks that line them up on
// the screen taken out ("Copy EPROM to MEMORY" for 'm').
std::string operation_name(char key);

}  // namespace eprom
