#pragma once
// How a pass, a listing or a file routine ended, left in PARMS for the front end that ran it:
// the menu's sequences choose their prompts by it, the shell's commands their verdicts and exit
// statuses. The job record reads the same ends off the card's traffic and keeps the detail.

#include <cstdint>

namespace eprom {

enum class Outcome : uint8_t {
  kOk,
  kAbandoned,         // Esc at a prompt before the part was touched
  kMismatch,          // verify or blank check saw cells that differ
  kFailed,            // programming gave up on a byte
  kFileError,         // a DOS file service failed
  kPrinterNotOnLine,  // the printer refused a character
};

struct MismatchCell {
  uint32_t address = 0;
  uint8_t part = 0;    // what the part gave
  uint8_t buffer = 0;  // what it should have given (the buffer byte; 0xFF in a blank check)
};

struct ProgramFailure {
  uint32_t address = 0;
  uint8_t wanted = 0;     // the byte on the data lines
  uint8_t read_back = 0;  // what the part gave at the last attempt
};

// What a verify or blank check does at a byte that fails its test: the menu stops and asks
// whether to go on; a command goes on and reports the cells at the end.
enum class AtMismatch : uint8_t { kAsk, kGoOn };

struct PassOutcome {
  Outcome outcome = Outcome::kOk;
  uint32_t mismatches = 0;   // kMismatch: the cells seen to differ
  MismatchCell first, last;  // kMismatch: the first and the last of them
  ProgramFailure failure;    // kFailed: the byte given up
  uint16_t dos_code = 0;     // kFileError: the DOS error code
};

// An outcome with nothing more to tell than how it ended.
constexpr PassOutcome ended(Outcome outcome) {
  PassOutcome o;
  o.outcome = outcome;
  return o;
}

}  // namespace eprom
