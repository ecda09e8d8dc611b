/*
 * Reads one byte after a settling wait, keeping it raw in NAMETEXT and nibble-swapped in ROM_DATA.
 */
#include "device/rom_read.h"

#include "device/card_control.h"
#include "device/ports.h"

namespace eprom {

uint16_t READ_ROM(Program& prog, int& index) {
  prog.P.DELAY = kSettleCount;
  BUSSDELAY(prog);
  const uint8_t raw = prog.pc.ports.in(DATA_IN_PORT);
  if (index >= 0 && index < static_cast<int>(prog.P.NAMETEXT.size()))
    prog.P.NAMETEXT[static_cast<std::size_t>(index)] = raw;
  // Counts bytes read, including those that fall outside NAMETEXT and are not stored.
  ++index;
  const auto exchanged = static_cast<uint8_t>((raw << 4) | (raw >> 4));
  prog.P.ROM_DATA = exchanged;
  return exchanged;
}

}  // namespace eprom
