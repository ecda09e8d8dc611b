#pragma once
// The PC as the program sees it, and nothing else: video memory, keyboard, the I/O port bus, the
// clock of counted waits, the printer and the DOS file services. What stands behind each
// (a terminal, a script, the host's files, the simulated card, real ports) is chosen at start-up
// and is none of the program's business.

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/port_bus.h"
#include "platform/printer.h"
#include "platform/video.h"

namespace eprom {

// The console bell DOS rings for a refused key in line input.
class Bell {
 public:
  virtual ~Bell() = default;
  virtual void ring() = 0;
};

class SilentBell final : public Bell {
 public:
  void ring() override {}
};

struct Pc {
  Pc(Keyboard& keyboard_, PortBus& ports_, Clock& clock_, Printer& printer_, DosFiles& files_,
     Bell& bell_)
      : keyboard(keyboard_),
        ports(ports_),
        clock(clock_),
        printer(printer_),
        files(files_),
        bell(bell_) {}

  VideoMemory video;
  Keyboard& keyboard;
  PortBus& ports;
  Clock& clock;
  Printer& printer;
  DosFiles& files;
  Bell& bell;

  // False where nobody looks at the screen (a shell command, which tells its progress from the
  // passes' own events): the status line is then not drawn.
  bool screen_seen = true;

  // DOS keeps the scan code of an extended key for the next character read.
  std::optional<uint8_t> dos_pending_scan;
};

}  // namespace eprom
