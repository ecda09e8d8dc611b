#pragma once
// The names the record gives operations, outcomes and diagnoses.

#include <string_view>

namespace eprom {

// The main menu's words for the entry of this key letter ("Copy EPROM to MEMORY" for 'm').
std::string_view operation_name(char key);

}  // namespace eprom
