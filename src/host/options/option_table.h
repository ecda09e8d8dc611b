#pragma once
// Every option, declared once: its names, its value, its help and the values it takes. The
// parser, the help pages, the suggestions and the completion's check read them from here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/command_spec.h"

namespace eprom {

// Where the full help lists an option.
enum class OptionGroup { kCommand, kRun, kMenu, kCard, kPrinter, kProgram };

struct OptionSpec {
  OptionId id;
  std::string_view name;   // the long name, without "--"
  std::string_view value;  // what its value is called ("FILE"); empty: it takes none
  std::string_view help;
  OptionGroup group;
  // The words its value may be, for suggestions and completion ("raw ihex srec"); empty when
  // the value is free.
  std::string_view choices = {};
};

std::span<const OptionSpec> option_table();
const OptionSpec& option_spec(OptionId id);
// "--name" for an option's id, "-t, --type" with `with_short`.
std::string option_name(OptionId id, bool with_short = false);
// The option a long name (without "--") names, if it names one.
std::optional<OptionId> option_named(std::string_view name);

// The options every run of a command takes that has run_options: the record's and the
// progress; and the card's, for a command that drives the card.
std::span<const OptionUse> record_options();
std::span<const OptionUse> card_options();
// The menu's options.
std::span<const OptionUse> menu_options();

// Every file a command names, its own and those of the run's options it takes; the menu's for
// none.
std::vector<FileSpec> files_of_command(const CommandSpec* command);

// "--log", "operand:1", "operand:*", as `help --io` names the place.
std::string place_name(FilePlace place);
std::string_view kind_name(FileKind kind);
std::string_view use_name(FileUse use);

}  // namespace eprom
