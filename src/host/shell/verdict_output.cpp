/*
 * Splits a verdict at its newlines, fits each line to the width and prints the pieces one per row.
 */
#include "host/shell/verdict_output.h"

#include <string>

#include "commands/verdict.h"
#include "host/ground/printable.h"
#include "host/ground/standard_streams.h"

namespace eprom {

void print_verdict(std::FILE* out, std::string_view prefix, std::string_view verdict) {
  std::string_view lead = prefix;
  for (;;) {
    const std::size_t end = verdict.find('\n');
    const std::string line = printable(verdict.substr(0, end));
    for (const std::string& piece :
         fit_line(line, kVerdictWidth - lead.size(), kVerdictWidth - kVerdictIndent.size())) {
      if (std::fprintf(out, "%.*s%s\n", static_cast<int>(lead.size()), lead.data(), piece.c_str()) <
              0 &&
          out == stdout)
        standard_output_failed();
      // From the second piece on the indent replaces the prefix, also where a new line of the
      // verdict starts; fit_line() above is given the room each leaves.
      lead = kVerdictIndent;
    }
    if (end == std::string_view::npos) break;
    verdict.remove_prefix(end + 1);
  }
}

}  // namespace eprom
