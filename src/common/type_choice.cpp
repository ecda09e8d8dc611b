/*
 * Sets ROM_SIZE before F_ROM derives BUFSIZE from it: 0x1F gives 0x2000, 0xFF wraps to 0.
 */
#include "common/type_choice.h"

namespace eprom {

void F_ROM(Program& prog, uint8_t digit) {
  prog.P.ROM_TYPE = digit;
  prog.P.BUFSIZE = static_cast<uint16_t>((prog.P.ROM_SIZE + 1) * 256);
}

void choose_type(Program& prog, const EpromType& type) {
  prog.P.ROM_SIZE = type.rom_size;
  F_ROM(prog, type.digit);
}

}  // namespace eprom
