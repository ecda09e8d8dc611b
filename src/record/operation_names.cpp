/*
 * Looks up the record's words for operations, outcomes and diagnoses, each function on its own and
 * without state.
 */
#include "record/operation_names.h"

#include "common/operation.h"
#include "record/job_record.h"

namespace eprom {

std::string operation_name(Operation operation) {
  std::string words;
  // Keeps the first blank of a run and drops the others, so two blanks between words become one; a
  // leading blank stays.
  for (const char ch : operation_entry(operation).text)
    if (ch != ' ' || words.empty() || words.back() != ' ') words += ch;
  return words;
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
  // Reached for a value that is no listed enumerator.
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
