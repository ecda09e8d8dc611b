// --printer TARGET strings, parsed and never run: a target is a command after "|" (one that
// is not blank) or a path, made absolute from the directory the program started in; anything
// else is one line. The printer made for it opens nothing until it is printed on.

#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/fuzz_input.h"
#include "host/ground/start_error.h"
#include "host/printer/printer_choice.h"

namespace {

std::string working_directory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace eprom;
  fuzz::FuzzInput in(data, size);
  PrinterAsked asked{.menu = true};
  if (in.byte() & 1) asked.on_script = true;
  // As it comes from the command line: no NUL inside, never empty.
  const std::string text = in.text_until('\0');
  if (text.empty()) return 0;
  asked.target = text;

  PrinterTarget target;
  try {
    target = printer_target(asked);
  } catch (const StartError& e) {
    if (!fuzz::one_line(e.what())) fuzz::fail("a bad target's message is not one line", e.what());
    // "-" is standard output, which the menu's screen holds unless a key script runs it.
    if (text[0] != '|' && text != "-") fuzz::fail("a path refused", text);
    return 0;
  }
  if (target.command != (text[0] == '|')) fuzz::fail("a command taken for a path or back", text);
  if (target.command) {
    if (target.where != text.substr(1)) fuzz::fail("the command is not what follows \"|\"", text);
    if (target.where.find_first_not_of(" \t") == std::string::npos)
      fuzz::fail("a blank command accepted", text);
  } else {
    static const std::string cwd = working_directory();
    const std::string expected = text == "-"      ? std::string("/dev/stdout")
                                 : text[0] == '/' ? text
                                                  : cwd + "/" + text;
    if (target.where != expected) fuzz::fail("the path is not the target's own", target.where);
  }
  // Made and dropped without a character printed: no file, device or command is touched.
  make_printer(asked);
  return 0;
}
