#include "record/operation_names.h"

#include <array>

#include "record/job_record.h"

namespace eprom {

namespace {

struct Named {
  char key;
  std::string_view name;
};

// The menu's entries, with the double blanks that line them up on the screen taken out.
constexpr std::array<Named, 13> kOperations = {{
    {'m', "Copy EPROM to MEMORY"},
    {'g', "Copy EPROM to DISK"},
    {'p', "Copy MEMORY to EPROM"},
    {'j', "Copy MEMORY to DISK"},
    {'k', "Copy DISK to EPROM"},
    {'d', "Copy DISK to MEMORY"},
    {'e', "Convert EXE format to BIOS format"},
    {'h', "Hardcopy of EPROM"},
    {'b', "Blank check EPROM"},
    {'c', "Calculate Checksum of MEMORY"},
    {'s', "Select EPROM type"},
    {'v', "Verify EPROM with MEMORY"},
    {'a', "Select programming Algorithm"},
}};

}  // namespace

std::string_view operation_name(char key) {
  for (const Named& op : kOperations)
    if (op.key == key) return op.name;
  return "Unknown operation";
}

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kOk: return "ok";
    case Outcome::kAbandoned: return "abandoned";
    case Outcome::kMismatch: return "mismatch";
    case Outcome::kFailed: return "failed";
    case Outcome::kFileError: return "file-error";
    case Outcome::kPrinterNotOnLine: return "printer-not-on-line";
  }
  return "ok";
}

std::string_view diagnosis_name(DiagnosisKind kind) {
  switch (kind) {
    case DiagnosisKind::kNeedsErasing: return "needs-erasing";
    case DiagnosisKind::kDataLine: return "data-line";
    case DiagnosisKind::kAddressLine: return "address-line";
    case DiagnosisKind::kBlank: return "blank";
    case DiagnosisKind::kHalvesEqual: return "halves-equal";
  }
  return "blank";
}

}  // namespace eprom
