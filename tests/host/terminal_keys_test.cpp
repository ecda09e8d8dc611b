// The terminal's input, as curses hands it over a burst at a time, into the PC's keys: Alt in
// the Esc form and the meta form, an Esc alone, the locale's multibyte characters.

#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "host/script/pc_keys.h"

namespace eprom::testing {
namespace {

// This thread in the named locale while it lives (the others keep theirs).
class ThreadLocale {
 public:
  // When the system lacks the locale, newlocale gives null and the thread is left as it was; ok()
  // then tells the test to skip.
  explicit ThreadLocale(const char* name)
      : locale_(newlocale(LC_ALL_MASK, name, nullptr)),
        old_(locale_ != nullptr ? uselocale(locale_) : nullptr) {}
  ~ThreadLocale() {
    if (locale_ == nullptr) return;
    // The thread must leave the locale before it is freed, as freeing one still in use is
    // undefined.
    uselocale(old_);
    freelocale(locale_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;
  bool ok() const { return locale_ != nullptr; }

 private:
  // Declared before old_ because members are initialised in this order and old_ reads locale_.
  locale_t locale_;
  locale_t old_;
};

using Burst = std::vector<int>;  // what curses reads before it has nothing more

// One decoder serves all the bursts, and settle() after each marks that no more input is waiting.
// That is what parts {{0x1B, 'q'}}, which gives Alt-Q, from {{0x1B}, {'q'}}, which gives Esc and
// then q.
std::vector<KeyPress> decode(const std::vector<Burst>& bursts) {
  TerminalKeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const Burst& burst : bursts) {
    for (const int value : burst) decoder.take(value, keys);
    decoder.settle(keys);
  }
  return keys;
}

// An Alt key carries 0 in place of a character and is told by its second value: Q has 0x10 both
// here and in kLetterQ.
constexpr KeyPress kAltQ{0x00, 0x10};
constexpr KeyPress kAltX{0x00, 0x2D};
constexpr KeyPress kAltM{0x00, 0x32};
constexpr KeyPress kAlt5{0x00, 0x7C};
constexpr KeyPress kLetterQ{'q', 0x10};

struct DecodeCase {
  const char* name;
  const char* locale;
  std::vector<Burst> bursts;
  std::vector<KeyPress> keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodedKeys : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedKeys, AreThePcKeys) {
  const DecodeCase& c = GetParam();
  // Set before decoding, since the byte 0xF1 may begin a UTF-8 character but stands alone in the C
  // locale.
  const ThreadLocale locale(c.locale);
  if (!locale.ok()) GTEST_SKIP() << "no locale " << c.locale;
  EXPECT_EQ(decode(c.bursts), c.keys);
}

// A meta byte is the key's ASCII code plus 0x80: 0xF1 less 0x80 is 0x71, q. In UTF-8 such a byte
// could also begin a character, so what follows decides: 0xC3 0xA9 is one character, while 0xE1
// before q is Alt-A and then q.
INSTANTIATE_TEST_SUITE_P(
    Terminal, DecodedKeys,
    ::testing::Values(
        DecodeCase{"EscWithALetterInOneBurstIsAlt", "C.UTF-8", {{0x1B, 'q'}}, {kAltQ}},
        DecodeCase{"AltTakesEitherCase", "C.UTF-8", {{0x1B, 'X'}, {0x1B, 'm'}}, {kAltX, kAltM}},
        DecodeCase{"AltWithADigit", "C.UTF-8", {{0x1B, '5'}}, {kAlt5}},
        DecodeCase{"AltWithAFunctionKey", "C.UTF-8", {{0x1B, KEY_F(1)}}, {alt_function_key(1)}},
        DecodeCase{"EscAloneIsEsc", "C.UTF-8", {{0x1B}}, {kKeyEsc}},
        DecodeCase{
            "EscThenALetterLaterAreTwoKeys", "C.UTF-8", {{0x1B}, {'q'}}, {kKeyEsc, kLetterQ}},
        DecodeCase{"EscEscAreTwoEscs", "C.UTF-8", {{0x1B, 0x1B}}, {kKeyEsc, kKeyEsc}},
        DecodeCase{"EscEscLetterIsEscThenAlt", "C.UTF-8", {{0x1B, 0x1B, 'q'}}, {kKeyEsc, kAltQ}},
        DecodeCase{"AltWithoutABiosCodeGivesNothing", "C.UTF-8", {{0x1B, ',', 'a'}}, {{'a', 0x1E}}},
        DecodeCase{"AltWithAnArrowGivesNothing", "C.UTF-8", {{0x1B, KEY_UP}}, {}},
        DecodeCase{"KeysWithoutEscAsBefore",
                   "C.UTF-8",
                   {{'q', KEY_UP, '\r'}},
                   {kLetterQ, kKeyUp, kKeyEnter}},
        DecodeCase{"Utf8CharacterIsItsCp437Byte", "C.UTF-8", {{0xC3, 0xA9}}, {{0x82, 0x00}}},
        DecodeCase{"MetaByteAloneIsAlt", "C.UTF-8", {{0xF1}}, {kAltQ}},
        DecodeCase{"MetaByteBeforeAnAsciiLetterIsAltThenTheLetter",
                   "C.UTF-8",
                   {{0xE1, 'q'}},
                   {{0x00, 0x1E}, kLetterQ}},
        DecodeCase{"MetaByteBeforeAKeyCode", "C.UTF-8", {{0xED, KEY_DOWN}}, {kAltM, kKeyDown}},
        DecodeCase{"InTheCLocaleEveryHighByteIsMeta", "C", {{0xF1, 0xF8}}, {kAltQ, kAltX}},
        DecodeCase{"MetaDigit", "C", {{0xB5}}, {kAlt5}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
