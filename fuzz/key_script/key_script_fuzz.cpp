// Key scripts (--keys FILE): any text parses to keys or gives one line naming the fault. The
// keys written back in the script notation parse to the same keys, and the scripted keyboard
// types exactly them and then reports the script used up.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/fuzz_input.h"
#include "host/script/pc_keys.h"
#include "host/script/script_keyboard.h"

namespace {

using namespace eprom;

constexpr std::array<const char*, 25> kNames = {
    "Enter", "Esc", "Up",  "Down", "Left",      "Right", "Home", "End", "PgUp",
    "PgDn",  "Ins", "Del", "Tab",  "Backspace", "F1",    "F2",   "F3",  "F4",
    "F5",    "F6",  "F7",  "F8",   "F9",        "F10",   "lt"};

// The script text that types each key, by character and scan code: the character itself
// where one does, otherwise its name.
const std::map<std::pair<uint8_t, uint8_t>, std::string>& script_texts() {
  static const auto texts = [] {
    std::map<std::pair<uint8_t, uint8_t>, std::string> t;
    for (const char* name : kNames) {
      const KeyPress key = *named_key(name);
      t[{key.ascii, key.scan}] = std::string("<") + name + ">";
    }
    for (int c = 0x7E; c > 0x20; --c)
      if (const auto key = alt_key(static_cast<uint8_t>(c)))
        t[{key->ascii, key->scan}] = std::string("<Alt-") + static_cast<char>(c) + ">";
    for (int n = 1; n <= 10; ++n) {
      const KeyPress key = alt_function_key(n);
      t[{key.ascii, key.scan}] = "<Alt-F" + std::to_string(n) + ">";
    }
    for (int c = 255; c >= 0; --c) {
      if (c == '\n' || c == '\r' || c == '<') continue;
      const KeyPress key = key_for_char(static_cast<uint8_t>(c));
      t[{key.ascii, key.scan}] = std::string(1, static_cast<char>(c));
    }
    return t;
  }();
  return texts;
}

std::optional<std::string> script_for(const KeyPress& key) {
  const auto& texts = script_texts();
  const auto it = texts.find({key.ascii, key.scan});
  if (it == texts.end()) return std::nullopt;
  return it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string text(in.rest());
  Result<std::vector<KeyPress>> parsed = parse_key_script(text);
  if (!parsed) {
    if (!fuzz::one_line(parsed.error()))
      fuzz::fail("a bad script's message is not one line", parsed.error());
    return 0;
  }
  const std::vector<KeyPress> keys = std::move(parsed).value();
  if (keys.size() > text.size()) fuzz::fail("more keys than characters");

  std::string written;
  for (const KeyPress& key : keys) {
    const auto part = script_for(key);
    if (!part) fuzz::fail("a parsed key that no script can type");
    written += *part;
  }
  Result<std::vector<KeyPress>> reparsed = parse_key_script(written);
  if (!reparsed) fuzz::fail("a written-out script does not parse", reparsed.error());
  std::vector<KeyPress> again = std::move(reparsed).value();
  if (again != keys) fuzz::fail("a written-out script gives other keys", written);

  ScriptKeyboard keyboard(std::move(again));
  for (const KeyPress& key : keys)
    if (!(keyboard.read_key() == key)) fuzz::fail("the scripted keyboard typed another key");
  try {
    keyboard.read_key();
    fuzz::fail("a used-up script typed a key");
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
