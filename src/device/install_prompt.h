#pragma once
// The prompt before every chip operation: the card is reset, the operator is asked to put the
// selected part into the socket, and Esc abandons the operation.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG7 = "Please install $";
inline constexpr std::string_view MSG8 = " into socket.\r\nPress any key to begin.$";

// Resets the card, shows the prompt and waits for a key; Esc sets ESC_FLAG and the outcome
// kAbandoned. Leaves a clear screen with the cursor at the top left.
void CHK_SIZE(Program& prog);
// CHK_SIZE, then whether the operation goes on (no Esc).
bool part_installed(Program& prog);

}  // namespace eprom
