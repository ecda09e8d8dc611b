#pragma once
// What the file routines show when DOS refuses them, each message followed by a key wait.

#include <cstdint>
#include <string_view>

#include "common/messages.h"
#include "common/program_state.h"

namespace eprom {

// The messages of ERROR, by DOS error code; ERR1 is the main menu's (common/messages.h).
inline constexpr std::string_view ERR2 = "File not found$";
inline constexpr std::string_view ERR3 = "Path not found$";
inline constexpr std::string_view ERR4 = "Too many files open$";
inline constexpr std::string_view ERR5 = "Access denied$";
inline constexpr std::string_view ERR6 = "Invalid handle$";
// A save whose write, close or final rename failed: the file of that name is as it was.
inline constexpr std::string_view ERR7 = "Write error - file not saved$";
// A save that had to write over the old file in place, failed, and could not put the old
// contents back either: the file of that name holds neither image.
inline constexpr std::string_view kErrFileDamaged = "Write error - file damaged$";
// A load whose read failed: BUFFER and BUFSIZE are as they were.
inline constexpr std::string_view ERR8 = "Read error - memory not changed$";

// ERROR's message for a DOS error code: 1 to 5 their own, every other code ERR6.
std::string_view dos_error_text(uint16_t code);
// The message for a refused open or create, at row 5, then a key wait; the outcome kFileError
// with the code.
void ERROR(Program& prog, uint16_t code);
// Any fixed message at ERROR's place, then a key wait; the outcome kFileError with the DOS code
// of the refused service.
void SHOW_FAULT(Program& prog, std::string_view text, uint16_t dos_code);

}  // namespace eprom
