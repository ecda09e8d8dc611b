/*
 * Turns port writes into bell rings: a write to the gate port that newly sets both low bits counts
 * a tone and rings once.
 */
#include "host/terminal/speaker.h"

#include "common/console.h"

namespace eprom {

SpeakerBell::SpeakerBell(PortBus& bus, Bell& bell)
    : bell_(bell),
      timer_(bus.attach(kSpeakerTimerData, kSpeakerTimerControl, *this)),
      gate_port_(bus.attach(kSpeakerGate, kSpeakerGate, *this)) {}

uint8_t SpeakerBell::in(uint16_t port) { return port == kSpeakerGate ? gate_ : 0xFF; }

void SpeakerBell::out(uint16_t port, uint8_t value) {
  if (port != kSpeakerGate) return;  // the divisor sets a pitch the terminal bell cannot take
  const bool was_on = (gate_ & 0x03) == 0x03;
  gate_ = value;
  // From gate_ 0, writing 0x03, 0x03, 0x00, 0x03 rings twice.
  if (!was_on && (gate_ & 0x03) == 0x03) {
    ++tones_;
    bell_.ring();
  }
}

}  // namespace eprom
