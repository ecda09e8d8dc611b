#pragma once
// The one-shot commands. Each sets PARMS as the menu's choices would (the type, the algorithm,
// the start address) and calls the program's own passes without their prompts, so that the card
// sees the port traffic of the menu's job; the verdict and the status come from the outcome each
// pass leaves in PARMS, with the detail from the steps' records.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/step_recorder.h"
#include "common/eprom_types.h"
#include "common/exit_status.h"
#include "common/program_state.h"
#include "images/image.h"

namespace eprom {

struct JobContext {
  Program& prog;
  StepRecorder& records;
  ProgressObserver* progress = nullptr;
};

struct JobResult {
  int status = kStatusGood;
  std::vector<JobRecord> records;   // one per step, in order
  std::vector<std::string> report;  // verdict lines for standard output
  std::vector<std::string> errors;  // what failed, for standard error
  std::vector<uint8_t> part;        // read: what the part holds
  std::vector<std::string> json;    // --json: these lines in place of the records' (checksum)
  // program: the cells that need erasing, when the part was refused for them before any pulse
  uint32_t needs_erasing = 0;
};

// Cells of the part, in its addresses: what --start with --length or --end names.
struct PartRange {
  uint32_t start = 0;
  uint32_t count = 0;
};

struct ProgramChoices {
  bool standard_algorithm = false;
  bool all = false;
  bool verify = true;
  // Called once the part is found fit, before the first programming pass (and for a part that
  // already holds the image, before its verify); a reason it gives
  // stops the job there, nothing pulsed (the serial number a pulse is to carry, not yet put
  // on record).
  std::function<std::string()> before_first_pulse;
};

// Without a range a job covers the whole part (verify: the image's range), as the menu's does.
JobResult job_read(JobContext& ctx, const EpromType& type,
                   std::optional<PartRange> range = std::nullopt);
// Reads the part `reads` times (2 or more) and compares the reads: cells that differ are
// unstable, named on standard error, with status 1; `part` is then the vote of the reads when
// `vote` is set, and empty (nothing to write) otherwise.
JobResult job_repeat_read(JobContext& ctx, const EpromType& type, uint32_t reads, bool vote);
JobResult job_program(JobContext& ctx, const EpromType& type, const Image& image,
                      const ProgramChoices& choices);
JobResult job_verify(JobContext& ctx, const EpromType& type, const Image& image,
                     std::optional<PartRange> range = std::nullopt);
JobResult job_blank(JobContext& ctx, const EpromType& type,
                    std::optional<PartRange> range = std::nullopt);
JobResult job_list(JobContext& ctx, const EpromType& type,
                   std::optional<PartRange> range = std::nullopt);
JobResult job_checksum(JobContext& ctx, const Image& image);

}  // namespace eprom
