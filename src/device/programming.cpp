/*
 * Programs the part from the buffer: BURN_EPROM takes the start address, has the part installed
 * and runs program_pass, which pulses each byte and reads it back until it matches or is given up.
 * The routines pass their state through PARMS: DELAY carries the length of the next wait,
 * ERROR_CNT the failed attempts at the current byte.
 */
#include "device/programming.h"

#include "common/console.h"
#include "common/eprom_types.h"
#include "device/card_control.h"
#include "device/fixture.h"
#include "device/install_prompt.h"
#include "device/ports.h"
#include "device/status_line.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr std::size_t kAddressDigits = 4;

}  // namespace

bool enter_start_address(Program& prog) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  bios_fill_window(pc.video, 0, 0, 0, 34, 0x02);
  bios_fill_window(pc.video, 0, 35, 0, 38, 0x4F);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG3);
  LOCATE(pc, position(0, 35));
  bios_set_cursor_shape(pc.video, 7, 9);
  auto& typed = prog.P.NAMETEXT;
  // Places left at 0 still shift in as zero digits below, so 12 and Enter gives 0x1200.
  for (std::size_t i = 0; i < kAddressDigits; ++i) typed[i] = 0;
  for (std::size_t i = 0; i < kAddressDigits; ++i) {
    const uint8_t ch = dos_read_char_echo(pc);
    if (ch == kEnter) break;
    if (ch == kEsc) {
      prog.P.outcome = ended(Outcome::kAbandoned);
      return false;
    }
    typed[i] = ch;
  }
  if (typed[0] != 0) {
    uint16_t address = 0;
    for (std::size_t i = 0; i < kAddressDigits; ++i) CHNG(address, typed[i]);
    prog.P.START_ADDR = address;
  }
  bios_set_cursor_shape(pc.video, 14, 14);
  return true;
}

namespace {

// The fifteenth read-back of a byte has failed and the card is idle again: the part is given
// up, and the operator told so.
void failure_stop(Program& prog) {
  CLR_SCRN(prog.pc);
  LOCATE(prog.pc, position(0, 0));
  dos_write_text(prog.pc, ERR11);
  dos_read_char(prog.pc);
}

// Pulses the current byte until it reads back right; false after the last failed attempt,
// with `outcome` kFailed.
bool program_byte(Program& prog, PassOutcome& outcome) {
  PARMS& P = prog.P;
  PortBus& ports = prog.pc.ports;
  P.ERROR_CNT = 0;
  for (;;) {
    UPDATE_RATE(prog);
    PRINT_ADDR(prog);
    // INIT_A14 is 0 where bit 6 of the high address is a real address line, so the pulse has to go
    // on chip select.
    if (P.INIT_A14 == 0)
      BURN_256(prog);
    else
      PROGRAM(prog);
    ports.out(CONTROL_PORT, kControlProgramVerify);
    const uint8_t read_back = ports.in(DATA_IN_PORT);
    if (read_back == P.RAM_DATA) return true;
    if (++P.ERROR_CNT >= kMaxAttempts) {
      // This replaces the whole outcome, so the failure details must be filled in after it.
      outcome = ended(Outcome::kFailed);
      outcome.failure = {P.ADDR_CNT, P.RAM_DATA, read_back};
      return false;
    }
  }
}

}  // namespace

PassOutcome program_pass(Program& prog) {
  PARMS& P = prog.P;
  Pc& pc = prog.pc;
  PassOutcome outcome;
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG10);
  pc.ports.out(CONTROL_PORT, kControlProgramIdle);
  // The install prompt's card reset left ADDR_CNT at 0, so the sum is START_ADDR; the buffer is
  // still read from offset 0.
  P.ADDR_CNT = static_cast<uint16_t>(P.ADDR_CNT + P.START_ADDR);
  DMP_ADDR(prog);
  const uint32_t count = byte_count(P.BUFSIZE);
  for (uint32_t index = 0; index < count; ++index) {
    P.RAM_DATA = prog.BUFFER[index];
    pc.ports.out(DATA_OUT_PORT, P.RAM_DATA);
    if (!program_byte(prog, outcome)) break;
    INC_ADDR_CNT(prog);
    DMP_ADDR(prog);
  }
  // Reached after a failed byte too, so the supply is off before failure_stop waits for a key.
  INIT_ROM(prog);
  return outcome;
}

void CHNG(uint16_t& address, uint8_t ch) {
  // Letters have low bits 1 to 6, so 9 is added: 'a' is 0x61, giving 0x6A and the digit 0xA.
  const uint8_t value = (ch >= 0x40 && ch <= 0x7F) ? static_cast<uint8_t>(ch + 9) : ch;
  address = static_cast<uint16_t>((address << 4) | (value & 0x0F));
}

// Needed before every pulse, because the pulse routines overwrite DELAY with the settle count.
// Unless ALG_TYPE is kStandard, the pulse doubles from 0x144 at ERROR_CNT 0 to 0x2880 at 5, then
// stays at 0x5100.
void UPDATE_RATE(Program& prog) {
  PARMS& P = prog.P;
  P.DELAY = kStandardPulse;
  if (P.ALG_TYPE == kStandard || P.ERROR_CNT >= 6) return;
  P.DELAY = static_cast<uint16_t>(kIntelligentBase << (P.ERROR_CNT + 1));
}

void PROGRAM(Program& prog) {
  PortBus& ports = prog.pc.ports;
  const auto high = static_cast<uint8_t>(prog.P.ADDR_CNT >> 8);
  ports.out(CONTROL_PORT, kControlProgramPulse);
  // Bit 6 alone is forced low, so the other address lines hold through the pulse.
  ports.out(ADDR_HI_PORT, static_cast<uint8_t>(high & ~kProgramPinBit));
  BUSSDELAY(prog);
  ports.out(ADDR_HI_PORT, static_cast<uint8_t>(high | kProgramPinBit));
  prog.P.DELAY = kSettleCount;
  BUSSDELAY(prog);
}

void BURN_256(Program& prog) {
  PortBus& ports = prog.pc.ports;
  ports.out(CONTROL_PORT, kControlProgramPulse);
  // DELAY still holds the pulse length from UPDATE_RATE here; the wait after deselecting is the
  // short settling one.
  BUSSDELAY(prog);
  ports.out(CONTROL_PORT, kControlProgramIdle);
  prog.P.DELAY = kSettleCount;
  BUSSDELAY(prog);
}

void BURN_EPROM(Program& prog) {
  if (prog.P.ROM_SIZE == kSizeMc68701) {
    program_mc68701(prog);
    return;
  }
  if (!enter_start_address(prog) || !part_installed(prog)) return;
  prog.P.outcome = program_pass(prog);
  if (prog.P.outcome.outcome == Outcome::kFailed) failure_stop(prog);
}

}  // namespace eprom
