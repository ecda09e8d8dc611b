#include "common/console.h"

namespace eprom {

void LOCATE(Pc& pc, uint16_t pos) { bios_set_cursor(pc.video, 0, row_of(pos), col_of(pos)); }

void CLR_SCRN(Pc& pc) { bios_scroll_up(pc.video, 0, 0, 0, 0x24, 0x79, 0x07); }

void NO_CUR(Pc& pc) {
  bios_scroll_down(pc.video, 0, 23, 78, 23, 79, 0x00);
  LOCATE(pc, position(0x4E, 0));
}

void BEEP(Pc& pc) {
  // Timer channel 2, square wave, divisor 0x0200. On the PC these three writes run with
  // interrupts masked so that nothing comes between the two divisor bytes; this program has
  // no interrupt handlers of its own, so nothing can.
  pc.ports.out(kSpeakerTimerControl, 0xB6);
  pc.ports.out(kSpeakerTimerData, 0x00);
  pc.ports.out(kSpeakerTimerData, 0x02);
  const uint8_t gate = pc.ports.in(kSpeakerGate);
  pc.ports.out(kSpeakerGate, gate | 0x03);
  pc.clock.wait(0xFFFF);
  pc.ports.out(kSpeakerGate, gate & static_cast<uint8_t>(~0x03));
}

}  // namespace eprom
