#pragma once
// The names the record gives operations, outcomes and diagnoses.

#include <string>

#include "common/operation.h"

namespace eprom {

// The main menu's words for the operation, with the blanks that line them up on the screen taken
// out ("Copy EPROM to MEMORY" for kEpromToBuf).
std::string operation_name(Operation operation);

}  // namespace eprom
