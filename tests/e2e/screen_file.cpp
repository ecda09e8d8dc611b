/*
 * Reads the text of a screen file into rows of characters and rows of attribute bytes, and
 * compares those with the cells of a tmux pane. Parsing stops early on incomplete text and leaves
 * ok false, which the comparison checks before it indexes any row. A separate function turns the
 * key script of a scripted run into tmux keys, so that both runs get the same input.
 */
#include "e2e/screen_file.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace eprom::testing {

ScreenFile parse_screen_file(const std::string& text) {
  ScreenFile s;
  std::istringstream in(text);
  std::string line;
  for (int r = 0; r < 25 && std::getline(in, line); ++r) s.rows.push_back(line);
  if (!std::getline(in, line) || line != "attributes") return s;
  for (int r = 0; r < 25 && std::getline(in, line); ++r) {
    std::array<uint8_t, 80> a{};
    // Two hex digits make one cell, so "1F07" gives 1F and then 07. Cells beyond a short line stay
    // 0.
    for (std::size_t c = 0; c < 80 && 2 * c + 1 < line.size(); ++c)
      a[c] = static_cast<uint8_t>(std::stoi(line.substr(2 * c, 2), nullptr, 16));
    s.attributes.push_back(a);
  }
  // Only the number of rows is checked, not their length, so the comparison takes characters
  // missing at the end of a row as blanks.
  s.ok = s.rows.size() == 25 && s.attributes.size() == 25;
  return s;
}

std::string pane_vs_screen_file(const PaneCells& pane, const ScreenFile& screen) {
  if (!screen.ok) return "the screen file is not complete\n";
  std::string out;
  int reported = 0;
  for (std::size_t r = 0; r < 25; ++r) {
    for (std::size_t c = 0; c < 80; ++c) {
      const PaneCell& cell = pane[r][c];
      const char want = c < screen.rows[r].size() ? screen.rows[r][c] : ' ';
      const char got = (cell.ch >= 0x20 && cell.ch < 0x7F) ? static_cast<char>(cell.ch) : '.';
      const uint8_t attr = screen.attributes[r][c];
      const bool same = got == want && (want == ' ' ? (cell.attribute & 0x70) == (attr & 0x70)
                                                    : cell.attribute == attr);
      if (same) continue;
      if (++reported > 12) return out + "...\n";
      char line[96];
      std::snprintf(line, sizeof line, "row %zu col %zu: pane '%c' %02X, scripted '%c' %02X\n", r,
                    c, got, cell.attribute, want, attr);
      out += line;
    }
  }
  return out;
}

std::vector<std::string> tmux_keys(const std::string& script) {
  static const std::map<std::string, std::string> kNamed = {
      {"Enter", "Enter"},      {"Esc", "Escape"},  {"Up", "Up"},     {"Down", "Down"},
      {"Left", "Left"},        {"Right", "Right"}, {"Home", "Home"}, {"End", "End"},
      {"PgUp", "PPage"},       {"PgDn", "NPage"},  {"Ins", "IC"},    {"Del", "DC"},
      {"Backspace", "BSpace"}, {"Tab", "Tab"},     {"lt", "<"}};
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // A line break in the script types nothing; the Enter key has to be written as <Enter>.
    if (script[i] == '\n') continue;
    if (script[i] == '<') {
      const std::size_t close = script.find('>', i);
      const std::string name = script.substr(i + 1, close - i - 1);
      const auto it = kNamed.find(name);
      keys.push_back(it != kNamed.end() ? it->second : name);  // F1..F10 keep their names
      i = close;
      continue;
    }
    keys.emplace_back(1, script[i]);
  }
  return keys;
}

}  // namespace eprom::testing
