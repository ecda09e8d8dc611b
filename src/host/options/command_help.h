#pragma once
// The help pages, made from the table of commands and the table of options: every line fits
// an 80-column terminal, and a page lists each option once.

#include <span>
#include <string>
#include <string_view>

#include "host/options/command_spec.h"

namespace eprom {

inline constexpr std::size_t kHelpWidth = 80;

// eprom help, eprom --help.
std::string usage_text(std::span<const CommandSpec> commands);
// eprom help COMMAND, eprom COMMAND --help.
std::string command_help(const CommandSpec& command);
// eprom help --io: COMMAND<TAB>WHERE<TAB>DIRECTION<TAB>KIND, a line for each file a command
// (and the menu, as "menu") reads or writes.
std::string io_text(std::span<const CommandSpec> commands);

// `text` broken into lines of at most `width` columns at its spaces, each after `indent`
// blanks; the first line after `first_indent` blanks. Newlines in `text` are kept.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t first_indent,
                    std::size_t width = kHelpWidth);

}  // namespace eprom
