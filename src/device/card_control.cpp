/*
 * Resets the card and drives its address lines. INIT_ROM has to run before the other address
 * writers, because CLR_ADDR and DMP_ADDR decide bit 6 by the INIT_A14 it sets.
 */
#include "device/card_control.h"

#include "common/eprom_types.h"
#include "device/ports.h"

namespace eprom {

void INIT_ROM(Program& prog) {
  prog.P.INIT_A14 = pin27_is_a14(prog.P.ROM_SIZE) ? 0 : 0x4000;
  CLR_ADDR(prog);
  prog.pc.ports.out(DATA_OUT_PORT, 0x00);
  prog.pc.ports.out(CONTROL_PORT, kControlIdle);
  prog.P.ADDR_CNT = 0;
}

void CLR_ADDR(Program& prog) {
  prog.pc.ports.out(ADDR_LO_PORT, 0x00);
  prog.pc.ports.out(ADDR_HI_PORT, static_cast<uint8_t>(prog.P.INIT_A14 >> 8));
}

void INC_ADDR_CNT(Program& prog) { prog.P.ADDR_CNT = static_cast<uint16_t>(prog.P.ADDR_CNT + 1); }

void DMP_ADDR(Program& prog) {
  const uint16_t addr = prog.P.ADDR_CNT;
  prog.pc.ports.out(ADDR_LO_PORT, static_cast<uint8_t>(addr & 0xFF));
  uint8_t high = static_cast<uint8_t>(addr >> 8);
  // A low bit 6 would pulse the program pin, so 0x0123 goes out as 0x23 and 0x41.
  if (prog.P.INIT_A14 == 0x4000) high |= kProgramPinBit;
  prog.pc.ports.out(ADDR_HI_PORT, high);
}

void BUSSDELAY(Program& prog) { prog.pc.clock.wait(prog.P.DELAY); }

}  // namespace eprom
