#include "host/terminal/terminal.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "host/terminal/cp437.h"
#include "host/terminal/terminal_keys.h"

namespace eprom {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kBusyRefresh{30};
constexpr int kEscDelayMs = 25;
constexpr int kPollMs = 100;  // how often a key wait looks for a signal

// What a second stop signal writes to put the terminal back (see StopSignals).
struct EmergencyRestore {
  termios shell{};
  bool have_shell = false;
  char bytes[128];
  std::size_t size = 0;

  void append_cap(const char* name) {
    char* cap = tigetstr(const_cast<char*>(name));
    // tigetstr answers (char*)-1 for a name that is not a string capability.
    const auto* not_a_string = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
    if (cap == nullptr || cap == not_a_string) return;
    const std::size_t n = std::strlen(cap);
    if (size + n > sizeof bytes) return;
    std::copy_n(cap, n, bytes + size);
    size += n;
  }
};

enum class Input { kNone, kReady, kGone };

// Waits up to `ms` for a key. A terminal whose other end has closed, or whose line has hung up,
// reads as gone: with SIGHUP ignored by whoever started the program (`trap '' HUP`, nohup), or
// with a terminal that is not the controlling one, that is all the program is ever told.
Input wait_for_input(int ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&fd, 1, ms);
  if (ready <= 0) return Input::kNone;  // nothing yet, or a signal came in
  if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Input::kGone;
  return Input::kReady;
}

// The terminal has gone: the program ends as SIGHUP ends it, through the same unwinding.
[[noreturn]] void end_as_hung_up() { throw Interrupted{SIGHUP}; }

ColourDepth choose_depth() {
  if (!has_colors() || start_color() == ERR) return ColourDepth::kNone;
  if (COLORS >= 16 && COLOR_PAIRS >= pairs_needed(ColourDepth::kSixteen))
    return ColourDepth::kSixteen;
  if (COLOR_PAIRS >= pairs_needed(ColourDepth::kEight)) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

void init_pairs(ColourDepth depth) {
  if (depth == ColourDepth::kNone) return;
  const int fgs = depth == ColourDepth::kSixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = (bg == 0 ? 1 : 0); fg < fgs; ++fg)  // black on black has no pair of its own
      init_pair(colour_pair(depth, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)),
                ansi_colour(static_cast<uint8_t>(fg)), ansi_colour(static_cast<uint8_t>(bg)));
}

// How each attribute byte looks with the colour pairs set up for `depth`.
std::array<CellLook, 256> cell_looks(ColourDepth depth) {
  std::array<CellLook, 256> looks{};
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellStyle style = cell_style(depth, static_cast<uint8_t>(attribute));
    CellLook& look = looks[static_cast<std::size_t>(attribute)];
    look.bold = style.bold;
    look.reverse = style.reverse;
    short fg = -1;
    short bg = -1;
    if (depth != ColourDepth::kNone && pair_content(style.pair, &fg, &bg) == OK) {
      look.foreground = fg;
      look.background = bg;
    }
  }
  return looks;
}

// Each character byte's glyph in the terminal's encoding (UTF-8 where the locale says so).
std::array<std::string, 256> glyph_bytes() {
  std::array<std::string, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const auto glyph = static_cast<wchar_t>(cp437_glyph(static_cast<uint8_t>(byte)));
    const std::size_t n = std::wcrtomb(bytes, glyph, &state);
    glyphs[static_cast<std::size_t>(byte)] =
        n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, n);
  }
  return glyphs;
}

// Writes all of `bytes` to the terminal; a terminal that has gone takes nothing, and the next
// key wait finds that out.
void send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

}  // namespace

bool Terminal::available(std::string& why) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    why = "standard input and output must be a terminal (use --keys FILE to run without one)";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = "TERM is not set: cannot tell what the terminal can do (try TERM=xterm)";
    return false;
  }
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    why = std::string("the terminal type \"") + term + "\" is not known here";
    return false;
  }
  del_curterm(cur_term);  // initscr sets the terminal up again for itself
  return true;
}

Terminal::Terminal() {
  EmergencyRestore restore;
  restore.have_shell = tcgetattr(STDIN_FILENO, &restore.shell) == 0;
  if (restore.have_shell) shell_termios_ = restore.shell;
  std::setlocale(LC_ALL, "");
  set_escdelay(kEscDelayMs);
  initscr();
  restore.append_cap("sgr0");
  restore.append_cap("cnorm");
  restore.append_cap("rmcup");
  StopSignals::set_terminal_restore(restore.have_shell ? &restore.shell : nullptr, restore.bytes,
                                    restore.size);
  // Ctrl-C and Ctrl-\ stay signals (cbreak keeps ISIG), so that they end the program even in
  // the middle of a pass, when no key is read.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  timeout(0);  // read_key and busy wait for keys themselves
  depth_ = choose_depth();
  init_pairs(depth_);
  curs_set(0);
  shown_cursor_ = 0;
  refresh();  // curses clears the screen once; from here on the screen is drawn by output_
  output_.emplace(TerminalCaps::from_terminfo(), cell_looks(depth_), glyph_bytes());
  last_refresh_ = steady_clock::now();
}

Terminal::~Terminal() {
  StopSignals::clear_terminal_restore();
  send(output_->hand_over());
  mvcur(-1, -1, LINES - 1, 0);  // curses does not know where the cursor is
  endwin();
  if (shell_termios_) tcsetattr(STDIN_FILENO, TCSANOW, &*shell_termios_);
}

void Terminal::draw_too_small() {
  erase();
  mvaddstr(0, 0, "This program needs a terminal of 80x25 or larger.");
  mvprintw(1, 0, "This one is %dx%d: please enlarge it.", COLS, LINES);
  curs_set(0);
  shown_cursor_ = 0;
  refresh();
}

void Terminal::refresh_screen() {
  last_refresh_ = steady_clock::now();
  if (video_ == nullptr) return;
  if (LINES < kScreenRows || COLS < kScreenCols) {
    if (!too_small_) send(output_->hand_over());
    too_small_ = true;
    draw_too_small();
    return;
  }
  if (too_small_) {
    too_small_ = false;
    clear_by_curses();
  }
  send(output_->update(*video_));
  const int want = VideoMemory::on_screen(video_->cursor_row, video_->cursor_col) ? 1 : 0;
  if (want != shown_cursor_) {
    curs_set(want);
    shown_cursor_ = want;
  }
}

void Terminal::clear_by_curses() {
  send(output_->hand_over());
  clear();
  refresh();
  output_->forget();
}

void Terminal::take_key(int value) {
  if (value == KEY_RESIZE) {
    settle_keys();
    if (!too_small_) clear_by_curses();
    refresh_screen();
    return;
  }
  decoded_.clear();
  decoder_.take(value, decoded_);
  queue_decoded();
}

void Terminal::settle_keys() {
  decoded_.clear();
  decoder_.settle(decoded_);
  queue_decoded();
}

void Terminal::queue_decoded() {
  if (too_small_) return;  // keys pressed while nothing can be seen are dropped
  for (const KeyPress& key : decoded_) {
    if (typed_.size() < kTypeAhead)
      typed_.push_back(key);
    else
      beep();  // a full keyboard buffer beeps on the PC too
  }
}

bool Terminal::read_burst() {
  // Curses does not wait (its timeout is 0) but for the escape delay after an Esc: it hands
  // over what it holds, or a resize.
  bool got = false;
  for (int value; (value = getch()) != ERR; got = true) take_key(value);
  settle_keys();
  return got;
}

void Terminal::collect_type_ahead() {
  if (wait_for_input(0) == Input::kGone) end_as_hung_up();
  read_burst();
}

KeyPress Terminal::read_key() {
  refresh_screen();
  while (typed_.empty()) {
    StopSignals::check();
    const Input input = wait_for_input(kPollMs);
    if (input == Input::kGone) end_as_hung_up();
    errno = 0;
    // Something to read and curses got nothing: end of file or a read error (EIO), unless a
    // signal broke the read off.
    if (!read_burst() && input == Input::kReady && errno != EINTR && errno != EAGAIN)
      end_as_hung_up();
  }
  StopSignals::check();
  const KeyPress key = typed_.front();
  typed_.pop_front();
  return key;
}

void Terminal::ring() { beep(); }

void Terminal::busy() {
  StopSignals::check();
  if ((++busy_calls_ & 0x0F) != 0) return;
  if (steady_clock::now() - last_refresh_ < kBusyRefresh) return;
  collect_type_ahead();
  refresh_screen();
}

}  // namespace eprom
