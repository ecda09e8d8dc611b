/*
 * Runs a command inside a private tmux server and turns what its pane shows back into characters
 * with PC attributes. The constructor makes a temporary directory for the server's socket and the
 * command's status file, and the session's requests to tmux then go through tmux(), which builds a
 * shell line for run(). Waiting is polling: the pane is captured again, or the status file read
 * again, until the answer is there or the time is up. parse_pane() needs no session; it walks
 * captured text once, carrying the colours in force in an Sgr.
 */
#include "e2e/tmux_session.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace eprom::testing {

namespace {

// Gives the command's standard output. The exit status is dropped, so a command that fails
// silently looks like one with nothing to say.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// ANSI colour number back to the PC's.
uint8_t pc_colour(int ansi) {
  // ANSI has red in bit 0 and blue in bit 2, the PC the other way round: 1 becomes 4, and bright 9
  // becomes 12.
  static constexpr uint8_t kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<uint8_t>(kPc[ansi & 7] | (ansi >= 8 ? 8 : 0));
}

struct Sgr {
  int fg = 7, bg = 0;
  bool bold = false, reverse = false;
  void apply(const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int c = codes[i];
      if (c == 0)
        *this = Sgr{};
      else if (c == 1)
        bold = true;
      else if (c == 22)
        bold = false;
      else if (c == 7)
        reverse = true;
      else if (c == 27)
        reverse = false;
      else if (c >= 30 && c <= 37)
        fg = c - 30;
      else if (c == 39)
        fg = 7;
      else if (c >= 40 && c <= 47)
        bg = c - 40;
      else if (c == 49)
        bg = 0;
      else if (c >= 90 && c <= 97)
        fg = c - 90 + 8;
      else if (c >= 100 && c <= 107)
        bg = c - 100 + 8;
      else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
        (c == 38 ? fg : bg) = codes[i + 2];
        // Steps over the 5 and the colour index; otherwise the 1 of 38;5;1 would be taken as bold.
        i += 2;
      }
    }
  }
  // Bold red on blue gives 0x1C. The background keeps three bits, and reverse drops the
  // foreground's bright bit as it swaps, so 0x07 becomes 0x70.
  uint8_t attribute() const {
    const uint8_t f = static_cast<uint8_t>(pc_colour(fg) | (bold ? 8 : 0));
    const uint8_t b = static_cast<uint8_t>(pc_colour(bg) & 7);
    return reverse ? static_cast<uint8_t>((f & 7) << 4 | b) : static_cast<uint8_t>(b << 4 | f);
  }
};

// Decodes one UTF-8 character at s[i], moving i past it.
char32_t utf8_at(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte tells how many bytes follow: E2 94 80 has two and gives U+2500.
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t ch = b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k)
    ch = (ch << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return ch;
}

}  // namespace

PaneCells parse_pane(const std::string& captured, int rows) {
  // Rows missing from the capture stay blank cells with attribute 0x07.
  PaneCells cells(static_cast<std::size_t>(rows));
  Sgr sgr;
  int r = 0, c = 0;
  for (std::size_t i = 0; i < captured.size() && r < rows;) {
    if (captured[i] == '\n') {
      ++r;
      c = 0;
      ++i;
      continue;
    }
    if (captured[i] == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> codes;
      int n = 0;
      bool any = false;
      for (; j < captured.size() && captured[j] != 'm'; ++j) {
        if (captured[j] == ';') {
          codes.push_back(any ? n : 0);
          n = 0;
          any = false;
        } else {
          n = n * 10 + (captured[j] - '0');
          any = true;
        }
      }
      // The last number has no semicolon after it. An empty one counts as 0, so a bare ESC[m
      // resets the colours.
      codes.push_back(any ? n : 0);
      sgr.apply(codes);
      i = j + 1;
      continue;
    }
    const char32_t ch = utf8_at(captured, i);
    if (c < 80)
      cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {ch, sgr.attribute()};
    ++c;
  }
  // tmux leaves off what follows the last character of a row: those cells carry the colours
  // in force there, which capture-pane does not show; callers compare characters only there.
  return cells;
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows, const std::string& term) {
  char tmpl[] = "/tmp/eprom-tmux-XXXXXX";
  dir_ = mkdtemp(tmpl);
  socket_ = dir_ + "/sock";
  // Started by root behind sudo, the program would act as the sudo user, who may not reach the
  // scratch directories: it runs as the one running the tests.
  const std::string wrapped = std::string("unset SUDO_UID SUDO_GID; ") +
                              (term.empty() ? "unset TERM; " : "export TERM=" + term + "; ") +
                              command + "; echo $? > " + dir_ + "/status; sleep 60";
  // The sleep keeps the pane open after the command ends, so its last screen can still be
  // captured.
  tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " " + quote(wrapped));
  // A status line would take a row from the pane.
  tmux("set-option -g status off");
}

TmuxSession::~TmuxSession() {
  // The server is reached through the socket in dir_, so it must go before the directory does.
  tmux("kill-server");
  run("rm -rf " + quote(dir_));
}

std::string TmuxSession::tmux(const std::string& args) const {
  return run("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxSession::send(const std::vector<std::string>& keys) {
  for (const auto& k : keys) {
    // One character is typed as it is; longer words are tmux's key names (Down, Escape, F1).
    tmux((k.size() == 1 ? "send-keys -l " : "send-keys ") + quote(k));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

std::string TmuxSession::capture_text() const { return tmux("capture-pane -p"); }
std::string TmuxSession::capture_colours() const { return tmux("capture-pane -e -p"); }

// Looks at least once, even with ms at 0. Only the sleeps are counted, so the real wait is
// somewhat longer.
bool TmuxSession::wait_for_text(const std::string& text, int ms) const {
  for (int waited = 0; waited <= ms; waited += 50) {
    if (capture_text().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The escape sequences are part of the searched string, so words with a colour change between them
// match only if `text` includes it.
bool TmuxSession::wait_for_colours(const std::string& text, int ms) const {
  for (int waited = 0; waited <= ms; waited += 50) {
    if (capture_colours().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int TmuxSession::wait_status(int ms) const {
  for (int waited = 0; waited <= ms; waited += 50) {
    std::ifstream in(dir_ + "/status");
    int status = -1;
    // The shell creates the file before echo fills it; an empty file fails to parse and is tried
    // again.
    if (in >> status) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

}  // namespace eprom::testing
