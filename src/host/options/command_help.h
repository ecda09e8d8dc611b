#pragma once
// The usage of one command, for `eprom help COMMAND` and `eprom COMMAND --help`.

#include <optional>
#include <string>
#include <string_view>

namespace eprom {

// The command's usage, options and an example; nothing for a word that names no command.
std::optional<std::string> command_help(std::string_view command);

}  // namespace eprom
