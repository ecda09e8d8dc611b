/*
 * Refuses to start, leaving in why a message that points to --keys; read_key returns a default
 * KeyPress at once, without waiting.
 */
#include "host/terminal.h"

#include <unistd.h>

namespace eprom {

bool Terminal::available(std::string& why) {
  why = "the terminal front end is not built yet; use --keys";
  return false;
}

Terminal::Terminal() = default;
Terminal::~Terminal() = default;
KeyPress Terminal::read_key() { return KeyPress{}; }
void Terminal::ring() {}
void Terminal::busy() {}
void Terminal::refresh_screen() {}
void Terminal::check_signals() const {}

}  // namespace eprom
