#pragma once
// Reads a fuzz input as a sequence of small decisions: bytes, bounded numbers and strings. A
// used-up input reads as zeros and empty strings, so every input is a complete case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eprom::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t left() const { return empty() ? 0 : size_ - pos_; }

  uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  // A number from 0 to `bound` - 1; 0 when the input is used up.
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : byte() % bound; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  // The text up to the next `end` byte (which is dropped) or to the end of the input.
  std::string text_until(char end) {
    std::string out;
    while (!empty()) {
      const char c = static_cast<char>(data_[pos_++]);
      if (c == end) break;
      out.push_back(c);
    }
    return out;
  }
  // The rest of the input, as it stands.
  std::string_view rest() {
    const std::string_view out(reinterpret_cast<const char*>(data_) + pos_, left());
    pos_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Stops the run with a message: a property of the code under test does not hold.
[[noreturn]] void fail(const char* what, std::string_view detail = {});

// A message for one line on standard error: not empty, and, as the program prints it, no
// line break or other control character.
bool one_line(std::string_view message);

}  // namespace eprom::fuzz
