/*
 * Keeps a catalogue as an array of size, CRC-32 and ordinal, sorted so that lookups are binary
 * searches. Loading streams the ROMs through a Builder, and finish() then puts the keys in the
 * order find() and has_size() rely on. details() streams the same catalogue again and picks ROMs
 * by ordinal, so both readings must number them alike.
 */
#include "archive/dat_index.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace eprom {

class DatIndex::Builder final : public DatVisitor {
 public:
  explicit Builder(DatIndex& index) : index_(index) {}
  void rom(const DatRom& rom) override {
    ++index_.roms_;
    // A set is counted when the name changes from one ROM to the next. The name is copied because
    // the ROM's views end with this call.
    if (rom.set != last_set_) {
      ++index_.sets_;
      last_set_.assign(rom.set);
    }
    // The parser's next increment would wrap this ordinal to 0, and two ROMs would then share a
    // number.
    if (rom.ordinal == std::numeric_limits<uint32_t>::max())
      throw DatError(index_.file_ + ": more ROMs than this program counts (4294967295)");
    // A ROM never dumped has no digests of its own; one past 4 GB is no part's.
    if (rom.nodump || !rom.crc || rom.size > std::numeric_limits<uint32_t>::max()) return;
    index_.keys_.push_back({static_cast<uint32_t>(rom.size), *rom.crc, rom.ordinal});
  }

 private:
  DatIndex& index_;
  std::string last_set_;
};

namespace {

class DetailReader final : public DatVisitor {
 public:
  explicit DetailReader(std::span<const uint32_t> ordinals) : wanted_(ordinals) {}
  // Walks the wanted ordinals alongside the file, which works only if they ascend. With 3 and 9
  // wanted, ROMs 0 to 2 are passed over, 3 is taken, and at ROM 4 the wait moves on to 9.
  void rom(const DatRom& rom) override {
    while (next_ < wanted_.size() && wanted_[next_] < rom.ordinal) ++next_;
    if (next_ == wanted_.size() || wanted_[next_] != rom.ordinal) return;
    DatEntry entry;
    entry.ordinal = rom.ordinal;
    entry.set.assign(rom.set);
    entry.name.assign(rom.name);
    entry.size = rom.size;
    entry.crc = rom.crc.value_or(0);
    entry.sha1 = rom.sha1;
    entry.baddump = rom.baddump;
    entry.line = rom.line;
    found_.push_back(std::move(entry));
  }
  std::vector<DatEntry> take() { return std::move(found_); }

 private:
  std::span<const uint32_t> wanted_;
  std::size_t next_ = 0;
  std::vector<DatEntry> found_;
};

}  // namespace

void DatIndex::read_file(const std::string& path) {
  file_ = path;
  text_.reset();
  Builder builder(*this);
  format_ = read_dat_file(path, builder);
  finish();
}

void DatIndex::read_text(std::string_view text, const std::string& name) {
  file_ = name;
  // The index keeps its own copy, since details() reads it again after the caller's text may be
  // gone.
  text_.emplace(text);
  Builder builder(*this);
  format_ = read_dat_text(*text_, name, builder);
  finish();
}

void DatIndex::finish() {
  // The ordinal comes last so that ROMs with the same size and CRC-32 stay in file order, as
  // find() gives them.
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
    return std::tie(a.size, a.crc, a.ordinal) < std::tie(b.size, b.crc, b.ordinal);
  });
  keys_.shrink_to_fit();
}

std::vector<uint32_t> DatIndex::find(uint64_t size, uint32_t crc) const {
  std::vector<uint32_t> ordinals;
  // Without this the cast below would wrap: a size of 4294967296 + 8192 would match ROMs of 8192
  // bytes.
  if (size > std::numeric_limits<uint32_t>::max()) return ordinals;
  const Key key{static_cast<uint32_t>(size), crc, 0};
  // The ordinal is left out of the comparison, so the search lands on the first of a run of equal
  // keys and the loop gathers the rest.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key, [](const Key& a, const Key& b) {
    return std::tie(a.size, a.crc) < std::tie(b.size, b.crc);
  });
  for (; at != keys_.end() && at->size == key.size && at->crc == crc; ++at)
    ordinals.push_back(at->ordinal);
  return ordinals;
}

bool DatIndex::has_size(uint64_t size) const {
  if (size > std::numeric_limits<uint32_t>::max()) return false;
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), static_cast<uint32_t>(size),
                                   [](const Key& a, uint32_t s) { return a.size < s; });
  return at != keys_.end() && at->size == size;
}

std::vector<DatEntry> DatIndex::details(std::span<const uint32_t> ordinals) const {
  if (ordinals.empty()) return {};
  DetailReader reader(ordinals);
  if (text_)
    read_dat_text(*text_, file_, reader);
  else
    read_dat_file(file_, reader);
  std::vector<DatEntry> found = reader.take();
  // A repeated or unsorted ordinal would also come up short here, since the reader passes each
  // wanted place once.
  if (found.size() != ordinals.size())
    throw DatError(file_ + ": changed while it was read (it holds fewer ROMs than it did)");
  return found;
}

}  // namespace eprom
