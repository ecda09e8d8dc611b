#include "host/launch/launcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "host/ground/file_ptr.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/script/screen_dump.h"
#include "host/script/script_keyboard.h"
#include "host/terminal/terminal.h"
#include "host/wiring/bindings.h"
#include "host/wiring/session.h"
#include "menus/main_menu.h"

namespace eprom {

namespace {

std::string read_script(const std::string& path) {
  // Read by hand rather than through a stream, which takes a directory for an empty script;
  // and without the standard streams, whose start-up every run would pay for.
  const bool standard_input = path == "-";
  const FilePtr opened(standard_input ? nullptr : std::fopen(path.c_str(), "rb"));
  std::FILE* in = standard_input ? stdin : opened.get();
  std::string text;
  char block[4096];
  std::size_t n = 0;
  while (in != nullptr && (n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
  if (in == nullptr || std::ferror(in) != 0)
    throw StartError("cannot read the key script " + quoted(path) + ": " + std::strerror(errno));
  return text;
}

// The file was opened at start, so that a name that cannot be written is refused before the
// card is driven, not found out when the run is over. A screen that could not be written is a
// lost output: the run's status says so.
int write_screen(FilePtr file, const std::string& path, const VideoMemory& video, int status) {
  const std::string text = dump_screen(video);
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) == 0 && written) return status;
  tell_error("cannot write the screen file " + quoted(path));
  return status == kStatusGood || status == kStatusScriptUsedUp ? kStatusNotDone : status;
}

// Runs the program on the session's PC; with --log or --map its operations are recorded.
int run_main(const Options& options, Bindings& bindings, Session& session) {
  const bool recorded = options.log || options.map;
  if (recorded) session.start_record(/*operations_told=*/true);
  try {
    return MAIN(session.program());
  } catch (const Interrupted& i) {
    // The operation under way goes into the log and the maps as far as it got.
    if (recorded)
      bindings.operation_broken_off("broken off by signal " + std::to_string(i.signal) + " (" +
                                    strsignal(i.signal) + ")");
    throw;
  }
}

// The menu on a key script: no terminal; a used-up script ends it with status 3.
int run_on_script(const Options& options, Bindings& bindings, FilePtr screen_file) {
  Result<std::vector<KeyPress>> keys = parse_key_script(read_script(*options.keys));
  if (!keys) throw StartError(keys.error());
  ScriptKeyboard script(std::move(keys).value());
  Session session(bindings, script, Session::Keys::kScript);
  int status = kStatusScriptUsedUp;
  try {
    status = run_main(options, bindings, session);
  } catch (const ScriptExhausted&) {
  }
  if (screen_file)
    status = write_screen(std::move(screen_file), *options.screen, session.pc().video, status);
  return status;
}

int run_on_terminal(const Options& options, Bindings& bindings) {
  std::string why;
  if (!Terminal::available(why)) throw StartError(why);
  Terminal terminal;
  Session session(bindings, terminal);
  return run_main(options, bindings, session);
}

}  // namespace

int run_program(const Options& options) {
  Bindings bindings(options);
  // The menu has no verdict to spoil: a write-back that fails ends the run there.
  bindings.card().end_run_on_failed_write_back();
  bindings.open_outputs();
  FilePtr screen_file;
  if (options.screen) screen_file = open_for_writing(*options.screen, "screen");
  const int status = options.keys ? run_on_script(options, bindings, std::move(screen_file))
                                  : run_on_terminal(options, bindings);
  // What the record's files and the trace lost is told when the run ends, after the terminal,
  // and fails a run that went well (status 2: an output that could not be written).
  const std::vector<std::string> lost = bindings.close_outputs();
  for (const std::string& message : lost) bindings.tell_at_end(message);
  return lost.empty() || status != kStatusGood ? status : kStatusNotDone;
}

}  // namespace eprom
