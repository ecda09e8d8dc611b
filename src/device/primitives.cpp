/*
 * Supplies the steps that device passes are built from, joined by shared state in PARMS rather
 * than by arguments. INIT_ROM comes first, since it sets INIT_A14 for the address output and
 * zeroes ADDR_CNT, which INC_ADDR_CNT and DMP_ADDR then carry forward. BUSSDELAY waits for
 * whatever DELAY was last stored.
 */
#include "device/primitives.h"

#include "device/ports.h"
#include "menus/main_menu.h"
#include "platform/console.h"
#include "platform/dos_console.h"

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
  // The program pin must idle high, or putting out an address would pulse it.
  if (prog.P.INIT_A14 == 0x4000) high |= kProgramPinBit;
  prog.pc.ports.out(ADDR_HI_PORT, high);
}

void BUSSDELAY(Program& prog) { prog.pc.clock.wait(prog.P.DELAY); }

uint16_t READ_ROM(Program& prog, int& index) {
  prog.P.DELAY = kSettleCount;
  BUSSDELAY(prog);
  const uint8_t raw = prog.pc.ports.in(DATA_IN_PORT);
  if (index >= 0 && index < static_cast<int>(prog.P.NAMETEXT.size()))
    prog.P.NAMETEXT[static_cast<std::size_t>(index)] = raw;
  // The index moves on even when it was out of range and the byte was not stored.
  ++index;
  // 0x3A becomes 0xA3: CONV_2 then gives 3, and CONV_1, rotating to 0x300A, gives A.
  const auto exchanged = static_cast<uint8_t>((raw << 4) | (raw >> 4));
  prog.P.ROM_DATA = exchanged;
  return exchanged;
}

void CHK_SIZE(Program& prog) {
  Pc& pc = prog.pc;
  INIT_ROM(prog);
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG7);
  DISP_ROM(prog);
  dos_write_text(pc, MSG8);
  const KeyPress key = pc.keyboard.read_key();
  if (key.ascii == 0x1B) prog.P.ESC_FLAG = kEscPressed;
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
}

uint8_t CONV_2(uint16_t work) {
  const auto nibble = static_cast<uint8_t>(work & 0x0F);
  return static_cast<uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

uint8_t CONV_1(uint16_t& work) {
  work = static_cast<uint16_t>((work >> 4) | (work << 12));
  return CONV_2(work);
}

namespace {

// Writes the hex digits of `value` into `digits` places of MSG13 ending at `last`.
void put_digits(PARMS& P, std::size_t last, uint16_t value, int digits) {
  uint16_t work = value;
  P.MSG13[last] = static_cast<char>(CONV_2(work));
  // Fills leftwards from the lowest digit: 0x12AB in four places ending at 10 puts B at 10, A at
  // 9, 2 at 8 and 1 at 7.
  for (int i = 1; i < digits; ++i) P.MSG13[last - i] = static_cast<char>(CONV_1(work));
}

}  // namespace

void PRINT_ADDR(Program& prog) {
  put_digits(prog.P, 20, prog.P.ROM_DATA, 2);
  put_digits(prog.P, 29, prog.P.RAM_DATA, 2);
  put_digits(prog.P, 10, prog.P.ADDR_CNT, 4);
  LOCATE(prog.pc, position(0, 32));
  dos_write_text(prog.pc, std::string_view(prog.P.MSG13.data(), prog.P.MSG13.size()));
}

}  // namespace eprom
