#pragma once
// The one-shot commands. Each runs the program's own routines on the Program it is given, in
// the order and with the answers a person at the menu would give for the same job, so that the
// card sees the same port traffic; the verdict and the status come from the steps' records.

#include <optional>
#include <string>
#include <vector>

#include "commands/answering_keyboard.h"
#include "commands/image.h"
#include "commands/step_recorder.h"
#include "common/eprom_types.h"
#include "common/program_state.h"

namespace eprom {

inline constexpr int kStatusGood = 0;
inline constexpr int kStatusPartFailed = 1;

struct JobContext {
  Program& prog;
  AnsweringKeyboard& keys;
  StepRecorder& records;
  ProgressObserver* progress = nullptr;
};

struct JobResult {
  int status = kStatusGood;
  std::vector<JobRecord> records;   // one per step, in order
  std::vector<std::string> report;  // verdict lines for standard output
  std::vector<std::string> errors;  // what failed, for standard error
  std::vector<uint8_t> part;        // read: what the part holds
};

struct ProgramChoices {
  bool standard_algorithm = false;
  bool all = false;
  bool verify = true;
};

// The type name as the type screen shows it ("2764" ... "MC68701"), in any case.
const EpromType* find_eprom_type(std::string_view name);
std::string type_name(const EpromType& type);

JobResult job_read(JobContext& ctx, const EpromType& type);
JobResult job_program(JobContext& ctx, const EpromType& type, const Image& image,
                      const ProgramChoices& choices);
JobResult job_verify(JobContext& ctx, const EpromType& type, const Image& image);
JobResult job_blank(JobContext& ctx, const EpromType& type);
JobResult job_list(JobContext& ctx, const EpromType& type);
JobResult job_checksum(JobContext& ctx, const Image& image);

}  // namespace eprom
