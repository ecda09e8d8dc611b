#pragma once
// A command's verdicts as they are printed: each line of a verdict made printable and fitted to
// the terminal's 80 columns, the lines after the first indented (see commands/verdict.h).

#include <cstdio>
#include <string_view>

namespace eprom {

// `prefix` goes before the first line ("eprom: " on standard error, nothing on standard output).
void print_verdict(std::FILE* out, std::string_view prefix, std::string_view verdict);

}  // namespace eprom
