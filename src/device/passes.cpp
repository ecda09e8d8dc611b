#include "device/passes.h"

#include <cstdint>

#include "common/console.h"
#include "device/card_control.h"
#include "device/install_prompt.h"
#include "device/ports.h"
#include "device/status_line.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kBlank = 0xFF;
constexpr uint8_t kSpace = 0x20;

// What sets one reading pass apart from the others.
struct PassKind {
  void (*heading)(Program&);
  uint8_t control_before_loop;
  // Reads the byte at the card's address into ROM_DATA.
  void (*read_cycle)(Program&);
  // Takes the byte just read; false when it fails the pass's test.
  bool (*test)(Program&, std::size_t index);
  bool against_buffer;  // a failing byte should have been RAM_DATA, else 0xFF
  std::string_view mismatch_message;
};

void settle_and_read(Program& prog) {
  prog.P.DELAY = kSettleCount;
  BUSSDELAY(prog);
  prog.P.ROM_DATA = prog.pc.ports.in(DATA_IN_PORT);
}

// Outputs on for the read alone; they are off again while the next address goes out.
void gated_read(Program& prog) {
  prog.pc.ports.out(CONTROL_PORT, kControlRead);
  settle_and_read(prog);
  prog.pc.ports.out(CONTROL_PORT, kControlOutputsOff);
}

void heading_at_top(Program& prog, std::string_view text, bool clear) {
  if (clear) {
    CLR_SCRN(prog.pc);
    LOCATE(prog.pc, position(0, 0));
  }
  dos_write_text(prog.pc, text);
}

constexpr PassKind kRead{
    [](Program& prog) { heading_at_top(prog, MSG9, false); },
    kControlOutputsOff,
    gated_read,
    [](Program& prog, std::size_t index) {
      prog.BUFFER[index] = prog.P.ROM_DATA;
      return true;
    },
    false,
    {},
};

constexpr PassKind kBlankCheck{
    [](Program& prog) { heading_at_top(prog, MSG15, true); },
    kControlRead,
    settle_and_read,
    [](Program& prog, std::size_t) { return prog.P.ROM_DATA == kBlank; },
    false,
    ERR13,
};

constexpr PassKind kVerify{
    [](Program& prog) { heading_at_top(prog, MSG5, true); },
    kControlRead,
    gated_read,
    [](Program& prog, std::size_t index) {
      prog.P.RAM_DATA = prog.BUFFER[index];
      return prog.P.RAM_DATA == prog.P.ROM_DATA;
    },
    true,
    ERR10,
};

// Shows the failing byte and asks whether to go on; true when the operator pressed space.
bool mismatch_stop(Program& prog, std::string_view message) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, message);
  PRINT_ADDR(prog);
  LOCATE(pc, position(2, 0));
  dos_write_text(pc, MSG14);
  return dos_read_char(pc) == kSpace;
}

// The byte at ADDR_CNT failed the test: it goes into the outcome.
void note_mismatch(const Program& prog, const PassKind& kind, PassOutcome& outcome) {
  const MismatchCell cell{prog.P.ADDR_CNT, prog.P.ROM_DATA,
                          kind.against_buffer ? prog.P.RAM_DATA : kBlank};
  if (outcome.mismatches++ == 0) outcome.first = cell;
  outcome.last = cell;
  outcome.outcome = Outcome::kMismatch;
}

PassOutcome run_pass(Program& prog, const PassKind& kind) {
  PassOutcome outcome;
  kind.heading(prog);
  prog.pc.ports.out(CONTROL_PORT, kind.control_before_loop);
  uint32_t remaining = byte_count(prog.P.BUFSIZE);
  for (std::size_t index = 0; remaining > 0; ++index) {
    kind.read_cycle(prog);
    bool last = false;
    if (!kind.test(prog, index)) {
      note_mismatch(prog, kind, outcome);
      if (prog.P.at_mismatch == AtMismatch::kAsk)
        last = !mismatch_stop(prog, kind.mismatch_message);
    }
    INC_ADDR_CNT(prog);
    DMP_ADDR(prog);
    if ((prog.P.ADDR_CNT & 0xFF) == 0xFF) PRINT_ADDR(prog);
    --remaining;
    if (last) break;
  }
  INIT_ROM(prog);
  return outcome;
}

}  // namespace

PassOutcome read_pass(Program& prog) { return run_pass(prog, kRead); }

PassOutcome blank_pass(Program& prog) { return run_pass(prog, kBlankCheck); }

PassOutcome verify_pass(Program& prog) { return run_pass(prog, kVerify); }

void EPROM_BUF(Program& prog) {
  if (part_installed(prog)) prog.P.outcome = read_pass(prog);
}

void BLANK_TEST(Program& prog) {
  if (part_installed(prog)) prog.P.outcome = blank_pass(prog);
}

void VER_EPROM_BUF(Program& prog) {
  if (part_installed(prog)) prog.P.outcome = verify_pass(prog);
}

}  // namespace eprom
