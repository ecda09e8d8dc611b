#include "device/fixture.h"

#include "common/console.h"
#include "device/card_control.h"
#include "device/ports.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kStrobeAndA11 = kFixtureStrobeBit | kFixtureA11Bit;

// One whole key press. Through DOS an arrow would be two characters, its 0 and its scan code,
// and so pass two of these screens: the second one switches the fixture's supply on, which the
// operator must not have confirmed by accident. The half of an earlier key that DOS still holds
// is dropped for the same reason.
void wait_for_one_key(Pc& pc) {
  pc.dos_pending_scan.reset();
  pc.keyboard.read_key();
}

}  // namespace

void DMP_TO_RAM(Program& prog) {
  PARMS& P = prog.P;
  PortBus& ports = prog.pc.ports;
  INIT_ROM(prog);
  const uint32_t count = byte_count(P.BUFSIZE);
  ports.out(CONTROL_PORT, kControlOutputsOff);
  ports.out(ADDR_HI_PORT, kFixtureStrobeBit);
  for (uint32_t index = 0; index < count; ++index) {
    ports.out(DATA_OUT_PORT, prog.BUFFER[index]);
    // Bit 3 doubles as A11 and goes low with the strobe: the fixture takes A0-A10 alone.
    const auto high = static_cast<uint8_t>((P.ADDR_CNT >> 8) & ~kStrobeAndA11);
    ports.out(ADDR_HI_PORT, high);
    P.DELAY = kSettleCount;
    BUSSDELAY(prog);
    ports.out(ADDR_HI_PORT, static_cast<uint8_t>(high | kFixtureStrobeBit));
    INC_ADDR_CNT(prog);
    ports.out(ADDR_LO_PORT, static_cast<uint8_t>(P.ADDR_CNT & 0xFF));
    ports.out(ADDR_HI_PORT, static_cast<uint8_t>((P.ADDR_CNT >> 8) | kFixtureStrobeBit));
  }
}

void program_mc68701(Program& prog) {
  Pc& pc = prog.pc;
  DMP_TO_RAM(prog);
  CLR_SCRN(pc);
  bios_fill_window(pc.video, 9, 0, 9, 79, 0x02);
  bios_fill_window(pc.video, 10, 0, 10, 79, 0x0E);
  bios_fill_window(pc.video, 11, 0, 11, 79, 0x04);
  bios_fill_window(pc.video, 13, 0, 13, 8, 0x04);
  LOCATE(pc, position(0, 0));
  pc.ports.out(CONTROL_PORT, kControlFixture);
  dos_write_text(pc, MSG17);
  wait_for_one_key(pc);
  dos_write_text(pc, MSG18);
  wait_for_one_key(pc);
  pc.ports.out(CONTROL_PORT, kControlFixtureProgram);
  dos_write_text(pc, MSG19);
  wait_for_one_key(pc);
}

}  // namespace eprom
