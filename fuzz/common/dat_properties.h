#pragma once
// What the catalogue reader must do with any text: give ROMs with names and sizes, in order,
// on lines that go forward, or a one-line DatError naming the file; read in two pieces split
// anywhere as it reads whole; and index what it gave so that each ROM is found again.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "archive/dat_index.h"
#include "common/fuzz_input.h"

namespace eprom::fuzz {

struct SeenRom {
  uint32_t ordinal;
  std::string set, name;
  uint64_t size;
  std::optional<uint32_t> crc;
  std::optional<Sha1> sha1;
  bool nodump;
  uint64_t line;
  bool operator==(const SeenRom&) const = default;
};

class SeenRoms final : public DatVisitor {
 public:
  void rom(const DatRom& rom) override {
    if (rom.name.empty() || rom.set.empty()) fail("a ROM without a name or a set");
    if (rom.ordinal != seen.size()) fail("ROMs out of order");
    if (!seen.empty() && rom.line < seen.back().line) fail("a ROM on a line before the last");
    if (rom.line == 0) fail("a ROM on no line");
    seen.push_back({rom.ordinal, std::string(rom.set), std::string(rom.name), rom.size, rom.crc,
                    rom.sha1, rom.nodump, rom.line});
  }
  std::vector<SeenRom> seen;
};

// Hands the text on in the pieces `cuts` gives, so that marks and tokens are split there.
class PieceSource final : public DatSource {
 public:
  PieceSource(std::string_view text, std::vector<std::size_t> cuts)
      : text_(text), cuts_(std::move(cuts)) {}
  std::size_t read(char* to, std::size_t room) override {
    std::size_t end = text_.size();
    while (next_ < cuts_.size() && cuts_[next_] <= at_) ++next_;
    if (next_ < cuts_.size()) end = cuts_[next_];
    const std::size_t n = std::min(room, end - at_);
    std::copy_n(text_.data() + at_, n, to);
    at_ += n;
    return n;
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> cuts_;
  std::size_t at_ = 0;
  std::size_t next_ = 0;
};

// Reads `text` in the pieces `cuts` gives; the message of the DatError, empty when none.
inline std::string read_in_pieces(std::string_view text, const std::vector<std::size_t>& cuts,
                                  SeenRoms& seen, DatFormat& format) {
  try {
    PieceSource source(text, cuts);
    format = read_dat(source, "fuzz.dat", seen);
  } catch (const DatError& e) {
    const std::string message = e.what();
    if (!one_line(message)) fail("a catalogue's message is not one line", message);
    if (message.rfind("fuzz.dat:", 0) != 0)
      fail("a catalogue's message does not name the file", message);
    return message;
  }
  return "";
}

// Both read, or both failed at the same place; expat's own words for what it found wrong may
// depend on where a piece ended ("invalid token" whole, "junk after document element" in
// pieces, for text after the last element).
inline bool same_failure(const std::string& whole, const std::string& pieces) {
  if (whole == pieces) return true;
  constexpr std::string_view kXml = ": not well-formed XML: ";
  const std::size_t at = whole.find(kXml);
  return at != std::string::npos && pieces.find(kXml) == at &&
         whole.compare(0, at, pieces, 0, at) == 0;
}

// `format`: the form the target is for; a text of the other is passed over (the other
// target takes it).
inline void check_catalogue_reader(DatFormat format, const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::size_t cut_at = in.byte();
  const std::string text(in.rest());
  SeenRoms whole;
  DatFormat read_as = format;
  const std::string whole_error = read_in_pieces(text, {}, whole, read_as);
  if (whole_error.empty() && read_as != format) return;
  // The same cut into a piece of one byte and two at the chosen place (and the rest).
  std::vector<std::size_t> cuts;
  if (!text.empty()) {
    const std::size_t at = cut_at * text.size() / 256;
    cuts.push_back(at);
    if (at + 1 <= text.size()) cuts.push_back(at + 1);
  }
  SeenRoms pieces;
  const std::string pieces_error = read_in_pieces(text, cuts, pieces, read_as);
  if (!same_failure(whole_error, pieces_error))
    fail("read in pieces, a catalogue fails otherwise", pieces_error);
  if (!whole_error.empty()) return;
  if (whole.seen != pieces.seen) fail("read in pieces, a catalogue gives other ROMs");

  DatIndex index;
  index.read_text(text, "fuzz.dat");
  if (index.roms() != whole.seen.size()) fail("the index counts other ROMs");
  std::vector<uint32_t> wanted;
  for (const SeenRom& rom : whole.seen) {
    if (rom.nodump || !rom.crc || rom.size > UINT32_MAX) continue;
    const std::vector<uint32_t> found = index.find(rom.size, *rom.crc);
    if (std::find(found.begin(), found.end(), rom.ordinal) == found.end())
      fail("a ROM the index does not find");
    wanted.push_back(rom.ordinal);
  }
  const std::vector<DatEntry> entries = index.details(wanted);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SeenRom& rom = whole.seen[entries[i].ordinal];
    if (entries[i].name != rom.name || entries[i].set != rom.set || entries[i].sha1 != rom.sha1)
      fail("a ROM read again is another");
  }
}

}  // namespace eprom::fuzz
