#pragma once
// File name entry, and moving the image between the buffer and disk files. A data file is a
// raw image: byte n of the file is byte n of BUFFER, and its length is BUFSIZE bytes.

#include <cstdint>
#include <string_view>

#include "menus/main_menu.h"  // ERR1
#include "menus/parms.h"

namespace eprom {

inline constexpr std::string_view MSG2 = "Enter File name  Drive:\\path\\filename$";

// The messages of ERROR, by DOS error code; ERR1 is the main menu's.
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

// The file-name screen; reads one line into FILENM and leaves the screen shown.
void F_FILE(Program& prog);
// Reads the file named in FILENM into BUFFER from offset 0, at most BUFSIZE bytes, and sets
// BUFSIZE to the count read.
void LOAD(Program& prog);
// LOAD, telling whether it brought at least one byte into the buffer.
bool load_buffer(Program& prog);
// Asks for a name and writes BUFSIZE bytes of BUFFER to that file.
void SAVE(Program& prog);
// The message for a refused open or create, at row 5, then a key wait.
void ERROR(Program& prog, uint16_t code);
// Any fixed message at ERROR's place, then a key wait.
void SHOW_FAULT(Program& prog, std::string_view text);

}  // namespace eprom
