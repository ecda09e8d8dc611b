#pragma once
// Moving the image between the buffer and disk files. A data file is a raw image: byte n of
// the file is byte n of BUFFER, and its length is BUFSIZE bytes.

#include "common/program_state.h"

namespace eprom {

// Reads the file named in FILENM into BUFFER from offset 0, at most BUFSIZE bytes, and sets
// BUFSIZE to the count read.
void LOAD(Program& prog);
// LOAD, telling whether it brought at least one byte into the buffer.
bool load_buffer(Program& prog);
// Asks for a name and writes BUFSIZE bytes of BUFFER to that file.
void SAVE(Program& prog);

}  // namespace eprom
