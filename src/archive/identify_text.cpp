// The lines identify tells, and the phrase a read's verdict and record give.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

// How many sets sharing one ROM are named before the rest are counted.
constexpr std::size_t kSetsNamed = 4;
// How many other findings an image's lines tell before the rest are counted.
constexpr std::size_t kFindingsTold = 6;

// Control characters become '?' so that a name cannot break the line it is told in. The test is
// made on an unsigned char because a plain char may be signed, and the bytes of a UTF-8 letter
// would then count as below 0x20.
std::string quoted_name(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    text += u < 0x20 || u == 0x7F ? '?' : c;
  }
  return text + "\"";
}

std::string place(const Identified& f) {
  // A line of 0 is taken as not known, and the file is named alone.
  return f.dat + (f.entry.line > 0 ? ":" + std::to_string(f.entry.line) : "");
}

std::string rom_text(const DatEntry& entry, const std::string& where) {
  return quoted_name(entry.name) + " of " + quoted_name(entry.set) + " (" + where + ")";
}

const char* half_name(uint32_t part) { return part == 0 ? "lower half" : "upper half"; }

const char* quarter_name(uint32_t part) {
  static constexpr const char* kNames[] = {"first quarter", "second quarter", "third quarter",
                                           "fourth quarter"};
  // The mask keeps the index within the four names whatever the part.
  return kNames[part & 3];
}

std::string part_name(uint32_t part, uint32_t parts) {
  // Anything but 2 is named as quarters, so callers pass 2 or 4.
  return parts == 2 ? half_name(part) : quarter_name(part);
}

std::string fill_text(uint8_t fill) { return fill == 0xFF ? "blank (FF)" : "00"; }

// Says how far the match was checked. Without a SHA-1 this is told for any likeness; with one,
// only an exact match spells out the agreement.
std::string sums_note(const Identified& f) {
  if (!f.sha1_checked) return "; size and CRC-32 agree (the catalogue gives no SHA-1)";
  return f.way.likeness == Likeness::kExact ? ": size, CRC-32 and SHA-1 agree" : "";
}

// What the image is, for the ROM `rom` names.
std::string way_text(const Way& way, const std::string& rom, uint64_t image_size) {
  switch (way.likeness) {
    case Likeness::kExact: return "exactly " + rom;
    case Likeness::kPartOfImage: {
      // The range is inclusive and in bytes of the image. For 8192 bytes, parts = 2 and part = 1,
      // q is 4096 and the range runs from 0x1000 to 0x1FFF. parts must not be 0, and identify sets
      // it to 2 or 4 for this likeness.
      const uint64_t q = image_size / way.parts;
      return "partly: its " + part_name(way.part, way.parts) + " (" +
             hex_number(static_cast<uint32_t>(q * way.part), 4) + "-" +
             hex_number(static_cast<uint32_t>(q * way.part + q - 1), 4) + ") is " + rom;
    }
    case Likeness::kRepeated:
      return "partly: " + rom + " repeated " + std::to_string(way.parts) +
             " times: a smaller part read as a larger type";
    case Likeness::kBytesOfImage:
      return std::string("partly: its ") + (way.part == 0 ? "even" : "odd") + " bytes are " + rom +
             " (one part of a 16-bit pair)";
    case Likeness::kByteSwapped:
      return "partly: " + rom + " byte-swapped (each pair of bytes the other way round)";
    case Likeness::kInverted: return "partly: " + rom + " inverted (every bit the other way)";
    case Likeness::kPartFilled:
      return "partly: the " + part_name(way.part, way.parts) + " of " + rom + ", whose " +
             (way.parts == 2 ? std::string("other half is ") : "other quarters are ") +
             fill_text(way.fill);
    case Likeness::kPartDoubled:
      return std::string("partly: one ") + (way.parts == 2 ? "half" : "quarter") + " of " + rom +
             ", which holds it " + std::to_string(way.parts) + " times over";
    case Likeness::kPartOfPair: {
      // Quarters share kPartOfPair with the two-image ways but leave `other` empty, so they have
      // to be told apart before it is used.
      if (!way.quarters.empty()) {
        std::string names;
        // Four names come out as "a", "b", "c" and "d", with the "and" before the last one.
        for (std::size_t k = 0; k < way.quarters.size(); ++k)
          names += (k == 0                         ? ""
                    : k + 1 == way.quarters.size() ? " and "
                                                   : ", ") +
                   quoted_name(way.quarters[k]);
        return "partly: the " + part_name(way.part, 4) + " of " + rom + ", the quarters " + names +
               " in that order";
      }
      const std::string other = quoted_name(way.other);
      if (way.interleaved)
        return std::string("partly: the ") + (way.part == 0 ? "even" : "odd") + " bytes of " + rom +
               " (one part of a 16-bit pair), " + other + " its " +
               (way.part == 0 ? "odd" : "even") + " bytes";
      // In a pair the part is 0 or 1, so 1 - part is the other image's half.
      return "partly: the " + part_name(way.part, 2) + " of " + rom + ", " + other + " its " +
             part_name(1 - way.part, 2);
    }
  }
  // Every likeness returns above, so only a value outside the enumeration comes here.
  return rom;
}

// Leaves out the set and the line on purpose: those are what differ when several sets hold one
// ROM, and finding_text lists such sets together. A field added to Way needs a comparison here, or
// findings that differ only in it would be merged.
bool same_finding(const Identified& a, const Identified& b) {
  return a.dat == b.dat && a.way.likeness == b.way.likeness && a.way.part == b.way.part &&
         a.way.parts == b.way.parts && a.way.fill == b.way.fill &&
         a.way.interleaved == b.way.interleaved && a.way.other == b.way.other &&
         a.way.quarters == b.way.quarters && a.entry.name == b.entry.name &&
         a.entry.size == b.entry.size && a.entry.crc == b.entry.crc;
}

// One finding, with the other sets that hold the same ROM under the same name.
std::string finding_text(const std::vector<const Identified*>& group, uint64_t image_size) {
  // The group must not be empty; identity_lines starts each one with a finding. The first one
  // supplies the wording, the sums note and the bad dump mark for the whole group.
  const Identified& f = *group.front();
  std::string text = way_text(f.way, rom_text(f.entry, place(f)), image_size) + sums_note(f);
  if (f.entry.baddump) text += " (catalogued as a bad dump)";
  if (group.size() > 1) {
    text += "; also in ";
    // Starts at 1, as the first set is already named in the text. With seven sets, four more are
    // named and the line ends "and 2 more sets".
    for (std::size_t i = 1; i < group.size() && i <= kSetsNamed; ++i)
      text += (i > 1 ? ", " : "") + quoted_name(group[i]->entry.set);
    if (group.size() - 1 > kSetsNamed)
      text += " and " + std::to_string(group.size() - 1 - kSetsNamed) + " more sets";
  }
  return text;
}

}  // namespace

// These strings go into the job record as well as into the collision lines, so changing one
// changes what is recorded.
std::string likeness_name(Likeness likeness) {
  switch (likeness) {
    case Likeness::kExact: return "exact";
    case Likeness::kPartOfImage: return "part-of-image";
    case Likeness::kRepeated: return "repeated";
    case Likeness::kBytesOfImage: return "bytes-of-image";
    case Likeness::kByteSwapped: return "byte-swapped";
    case Likeness::kInverted: return "inverted";
    case Likeness::kPartFilled: return "part-filled";
    case Likeness::kPartDoubled: return "part-doubled";
    case Likeness::kPartOfPair: return "part-of-pair";
  }
  return "exact";
}

std::vector<std::string> identity_lines(const ImageIdentity& identity) {
  std::vector<std::string> lines;
  const std::string image = identity.image + ": ";
  // The groups point into identity.found, which has to stay unchanged while they are used.
  std::vector<std::vector<const Identified*>> groups;
  for (const Identified& f : identity.found) {
    // Comparing with the front of a group is enough, since all its members agree in the fields
    // compared. Groups keep the order of identity.found, so the nearest likeness comes first.
    auto at = std::find_if(groups.begin(), groups.end(),
                           [&f](const auto& g) { return same_finding(*g.front(), f); });
    if (at == groups.end())
      groups.push_back({&f});
    else
      at->push_back(&f);
  }
  // The bound lets through the first finding and six others. With nine groups, seven are told and
  // the next line says "and 2 more findings".
  for (std::size_t g = 0; g < groups.size() && g <= kFindingsTold; ++g)
    lines.push_back((g == 0 ? image : "also ") + finding_text(groups[g], identity.size));
  if (groups.size() > kFindingsTold + 1)
    lines.push_back("and " + std::to_string(groups.size() - kFindingsTold - 1) + " more findings");
  // Collisions are told whether or not anything was found, so a near miss is still seen beside a
  // real match.
  for (const Collision& c : identity.collisions)
    lines.push_back(rom_text(c.entry, c.dat + ":" + std::to_string(c.entry.line)) +
                    " agrees in size and CRC-32 (" + likeness_name(c.way.likeness) +
                    ") but not in SHA-1: not that ROM");
  // Inserted at the front because collision lines may be there already, and the first line has to
  // be the one that names the image.
  if (groups.empty())
    lines.insert(lines.begin(), image + "no ROM of the catalogues (" +
                                    std::to_string(identity.size) + " bytes, CRC-32 " +
                                    hex_digits(identity.crc, 8) + ", SHA-1 " +
                                    sha1_text(identity.sha1) + ")");
  if (groups.empty() && identity.larger_size > 0)
    lines.push_back("the catalogues hold ROMs of " + std::to_string(identity.larger_size) +
                    " bytes: if it is one part of one, give the other parts with it");
  return lines;
}

// The same wording as the full lines but without the sums note, the bad dump mark or the other
// sets. The size matters only for the address range of a part of the image.
std::string identity_phrase(const Identified& found, uint64_t image_size) {
  return way_text(found.way, rom_text(found.entry, place(found)), image_size);
}

}  // namespace eprom
