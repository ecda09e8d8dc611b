#include "files/exe_to_bios.h"

namespace eprom {

void BIOS(Program& prog) {
  // Lowest address first: every source byte is read before the copy reaches it.
  for (std::size_t i = 0; i < kBiosImageBytes; ++i) {
    prog.BUFFER[i] = prog.BUFFER[kExeImageStart + i];
  }
}

}  // namespace eprom
