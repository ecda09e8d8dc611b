/*
 * Runs printable() over a table of byte strings and compares each result with the exact text
 * expected: terminal controls and bidi controls must come out as \xNN, while letters and lone high
 * bytes past 0x9F pass unchanged.
 */
#include "host/ground/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace eprom {
namespace {

struct Case {
  const char* what;
  // A std::string rather than a char pointer, so that a row can hold a NUL by giving its length.
  std::string text;
  std::string shown;
};

TEST(Printable, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
  // Some literals are split before "1m" because a hex escape takes every hex digit after it:
  // "\x9B1m" would be one oversized escape.
  const Case cases[] = {
      {"plain text", "chip.bin", "chip.bin"},
      {"C0 and DEL", "a\x1B[2J\x7F", "a\\x1B[2J\\x7F"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"C1 in UTF-8",
       "x\xC2\x9B"
       "1m",
       "x\\xC2\\x9B1m"},
      {"bare CSI byte",
       "x\x9B"
       "1m",
       "x\\x9B1m"},
      {"bare C1 range ends", "\x80\x9F", "\\x80\\x9F"},
      {"a high byte past C1 stays", "caf\xE9", "caf\xE9"},
      {"UTF-8 letters stay", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBE",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBE"},
      {"continuation 0x9B inside a letter stays", "\xC3\x9B", "\xC3\x9B"},
      {"right-to-left override", "a\xE2\x80\xAEgpj.exe", "a\\xE2\\x80\\xAEgpj.exe"},
      {"embeddings and overrides", "\xE2\x80\xAA\xE2\x80\xAC", "\\xE2\\x80\\xAA\\xE2\\x80\\xAC"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
      {"neighbours of the bidi ranges stay", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"overlong C1 is bytes of its own", "\xE0\x82\x9B", "\xE0\\x82\\x9B"},
      {"cut-off sequence at the end", "a\xE2\x80", "a\xE2\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace eprom
