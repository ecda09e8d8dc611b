// The text form: blocks of "key value" pairs in parentheses. Sets (game, machine, resource)
// hold rom ( ... ) blocks; every other block (the clrmamepro header, disk, sample, emulator)
// is passed over whole. A value with spaces is quoted; nothing is escaped inside quotes.

#include <cstdint>
#include <string>

#include "archive/dat_fields.h"
#include "archive/dat_parsers.h"

namespace eprom {

namespace {

// No name, digest or description comes near this; a longer word is not a catalogue's.
constexpr std::size_t kLongestWord = 1u << 16;

// A state machine fed by characters: take() cuts them into words and parentheses, and took_word(),
// opened() and closed() move the state on. In game ( name X rom ( name Y size 4 ) ) the state goes
// from kTop through kTopOpen to kSetKey, alternates with kSetValue, does the same with kRomKey and
// kRomValue inside the rom, and comes back to kTop. All of it lives in members, so a piece may end
// in the middle of a word.
class TextDatParser final : public DatParser {
 public:
  TextDatParser(const std::string& name, DatVisitor& visitor) : name_(name), visitor_(visitor) {}

  void feed(std::string_view piece) override {
    for (const char c : piece) take(c);
  }

  void finish() override {
    // This comes before end_word(), which would take the unfinished value as a whole one.
    if (in_quotes_) fail_at(word_line_, "a quoted value that is never closed");
    // The file may end right after a word with no white space to close it, so the last word is
    // taken before the state is judged.
    end_word();
    if (!seen_block_ && state_ == State::kTopOpen)
      fail_at(block_line_, "not a DAT file: no blocks");
    if (state_ != State::kTop)
      fail_at(block_line_, "the block \"" + shown(block_) + "\" opened here is never closed");
    if (!seen_block_) fail_at(0, "not a DAT file: no blocks");
  }

 private:
  enum class State { kTop, kTopOpen, kSetKey, kSetValue, kRomKey, kRomValue, kSkip };

  [[noreturn]] void fail_at(uint64_t line, const std::string& message) const {
    throw DatError(dat_place(name_, line) + message);
  }
  [[noreturn]] void fail(const std::string& message) const { fail_at(token_line_, message); }

  static std::string shown(const std::string& word) {
    std::string text;
    for (const char c : word.substr(0, 40)) {
      const auto u = static_cast<unsigned char>(c);
      text += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return word.size() > 40 ? text + "..." : text;
  }

  // Until a first block has opened, a fault more likely says the file is something else.
  std::string not_yet_a_dat() const { return seen_block_ ? "" : "not a DAT file: "; }

  void take(char c) {
    // Lines are counted before anything else, so a line break inside quotes counts too.
    if (c == '\n') ++line_;
    if (in_quotes_) {
      if (c == '"') {
        in_quotes_ = false;
        end_word();
      } else {
        add_to_word(c);
      }
      return;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
      case '\f':
      case '\v': end_word(); return;
      case '"':
        // A quote also ends the word before it, so ab"cd" is two words.
        end_word();
        in_quotes_ = true;
        // Set at once, so that "" still reaches took_word() as an empty value instead of
        // vanishing.
        in_word_ = true;
        word_line_ = line_;
        return;
      case '(':
      case ')':
        end_word();
        // Must follow end_word(), which sets token_line_ to the line of the word just ended;
        // faults about the parenthesis need its own line.
        token_line_ = line_;
        if (c == '(')
          opened();
        else
          closed();
        return;
      default:
        if (!in_word_) {
          in_word_ = true;
          word_line_ = line_;
        }
        add_to_word(c);
    }
  }

  void add_to_word(char c) {
    // Bounds the memory a quote left open can take, since it would otherwise swallow the rest of
    // the file.
    if (word_.size() >= kLongestWord) fail_at(word_line_, "a word longer than 65536 characters");
    word_ += c;
  }

  void end_word() {
    if (!in_word_) return;
    in_word_ = false;
    token_line_ = word_line_;
    // The handlers read word_, so it is cleared only after they return. Clearing keeps its storage
    // for the next word.
    took_word();
    word_.clear();
  }

  void took_word() {
    switch (state_) {
      case State::kTop:
        block_ = word_;
        block_line_ = token_line_;
        state_ = State::kTopOpen;
        return;
      case State::kTopOpen:
        fail(not_yet_a_dat() + "\"(\" expected after \"" + shown(block_) + "\"");
      case State::kSetKey:
        key_ = word_;
        state_ = State::kSetValue;
        return;
      case State::kSetValue:
        // Only the set's name is kept; other plain values, such as a description, are read and
        // dropped.
        if (key_ == "name") {
          if (word_.empty()) fail("a " + shown(block_) + " with an empty name");
          set_ = word_;
        }
        state_ = State::kSetKey;
        return;
      case State::kRomKey:
        key_ = word_;
        state_ = State::kRomValue;
        return;
      case State::kRomValue:
        // RomFields only words the problem; the line is added here, where the value began.
        if (const std::string problem = fields_.take(key_, word_); !problem.empty()) fail(problem);
        state_ = State::kRomKey;
        return;
      case State::kSkip: return;
    }
  }

  void opened() {
    switch (state_) {
      case State::kTop: fail(not_yet_a_dat() + "a \"(\" where a block's name belongs");
      case State::kTopOpen:
        seen_block_ = true;
        if (block_ == "game" || block_ == "machine" || block_ == "resource") {
          // Forgets the previous set's name, so that a set without one is caught and its ROMs are
          // not filed under the set before.
          set_.clear();
          state_ = State::kSetKey;
        } else {
          skip(State::kTop);
        }
        return;
      case State::kSetKey: fail("a \"(\" where a key belongs");
      case State::kSetValue:
        // A parenthesis in a value's place makes the key the name of an inner block. The set's
        // name must have come by then, since each ROM is handed on with it as soon as the ROM
        // closes.
        if (key_ == "rom") {
          if (set_.empty()) fail("a rom before its " + shown(block_) + "'s name");
          fields_.clear();
          rom_line_ = token_line_;
          state_ = State::kRomKey;
        } else {
          skip(State::kSetKey);
        }
        return;
      case State::kRomKey: fail("a \"(\" where a key of the rom belongs");
      case State::kRomValue: fail("no value for " + shown(key_) + " in the rom");
      case State::kSkip: ++skip_depth_; return;
    }
  }

  void closed() {
    switch (state_) {
      case State::kTop: fail("a \")\" that closes nothing");
      case State::kTopOpen: fail("\"(\" expected after \"" + shown(block_) + "\"");
      case State::kSetKey:
        if (set_.empty()) fail_at(block_line_, "a " + shown(block_) + " without a name");
        state_ = State::kTop;
        return;
      case State::kSetValue: fail("no value for " + shown(key_));
      case State::kRomKey: {
        if (const std::string problem = fields_.missing(); !problem.empty())
          fail_at(rom_line_, problem);
        DatRom& rom = fields_.rom();
        rom.set = set_;
        rom.line = rom_line_;
        // The ROM is handed on while set_ and fields_ still hold the text its views look into; the
        // next set or rom overwrites them.
        visitor_.rom(rom);
        // rom() gives a reference, so this counts on in fields_ itself, and clear() keeps the
        // count. It comes after the visitor so that the first ROM is 0.
        ++rom.ordinal;
        state_ = State::kSetKey;
        return;
      }
      case State::kRomValue: fail("no value for " + shown(key_) + " in the rom");
      case State::kSkip:
        // Only the parenthesis matching the one that began the skip ends it. For disk ( a ( b ) )
        // the depth goes 1, 2, 1, 0.
        if (--skip_depth_ == 0) state_ = after_skip_;
        return;
    }
  }

  // Called when the block's "(" has already been taken, so the depth starts at 1. `after` is the
  // state to resume: kTop for a top-level block, kSetKey for one inside a set.
  void skip(State after) {
    after_skip_ = after;
    skip_depth_ = 1;
    state_ = State::kSkip;
  }

  std::string name_;
  // Held by reference, so the visitor must outlive the parser.
  DatVisitor& visitor_;
  State state_ = State::kTop;
  State after_skip_ = State::kTop;
  uint64_t skip_depth_ = 0;
  uint64_t line_ = 1;
  uint64_t word_line_ = 1;   // where the word being read began
  uint64_t token_line_ = 1;  // where the token last taken began
  uint64_t block_line_ = 1;
  uint64_t rom_line_ = 1;
  bool in_word_ = false;
  bool in_quotes_ = false;
  bool seen_block_ = false;
  std::string word_;
  std::string block_;  // the top-level block being read ("game")
  std::string key_;
  std::string set_;
  RomFields fields_;
};

}  // namespace

std::unique_ptr<DatParser> make_text_dat_parser(const std::string& name, DatVisitor& visitor) {
  return std::make_unique<TextDatParser>(name, visitor);
}

}  // namespace eprom
