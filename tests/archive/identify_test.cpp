// Which catalogue ROMs an image is: exactly, or as each dumping and wiring mistake makes it;
// SHA-1 has the last word over size and CRC-32; the catalogue is indexed by size and CRC-32
// and read again for the ROMs found.

#include "archive/identify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// even lands at offsets 0, 2, 4 and so on, odd between them. odd must be at least as long as even,
// because only even's length ends the loop.
Bytes interleave(const Bytes& even, const Bytes& odd) {
  Bytes out;
  for (std::size_t i = 0; i < even.size(); ++i) {
    out.push_back(even[i]);
    out.push_back(odd[i]);
  }
  return out;
}

// A last byte without a partner stays where it is.
Bytes byte_swapped(Bytes b) {
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

Bytes inverted(Bytes b) {
  // ~ works on an int, so the cast is needed to drop the upper bits: 0x0F gives 0xF0.
  for (uint8_t& x : b) x = static_cast<uint8_t>(~x);
  return b;
}

// Indexes one catalogue under the name t.dat and identifies all the images in a single call, so
// that they can be recognised as parts of one another's ROM. The answers are in the order of the
// images.
std::vector<ImageIdentity> identify_against(const std::string& dat,
                                            const std::vector<Bytes>& images) {
  std::vector<DatIndex> dats(1);
  dats[0].read_text(dat, "t.dat");
  std::vector<ImageToIdentify> given;
  // The names are image0.bin, image1.bin and so on; the expected lines in the tests below quote
  // them.
  for (std::size_t i = 0; i < images.size(); ++i)
    given.push_back({"image" + std::to_string(i) + ".bin", images[i]});
  return identify(given, dats);
}

// Each way an image stands for a ROM, found through either catalogue form, with a ROM of the
// same size beside it that must not be taken for it.
TEST(Identify, FindsEachLikeness) {
  // Three unlike blocks of 4096 bytes and an erased one, from which the table builds both the ROMs
  // and the images.
  const Bytes rom = code_bytes(0x1000, 1);
  const Bytes other = code_bytes(0x1000, 2);
  const Bytes more = code_bytes(0x1000, 3);
  const Bytes erased(0x1000, 0xFF);
  // part counts from 0, and parts is 0 where the image is matched as a whole. In the last-quarter
  // case the ROM's 0x1000 bytes follow 0x3000 zeros, so they are part 3 of 4. interleaved is set
  // only for the pair of even and odd bytes; the byte lane inside a larger image has a likeness of
  // its own.
  const struct {
    const char* what;
    Bytes catalogued;           // the ROM the catalogue holds as "target"
    std::vector<Bytes> images;  // the first is looked at
    Likeness likeness;
    uint32_t part, parts;
    bool interleaved;
  } cases[] = {
      {"exact", rom, {rom}, Likeness::kExact, 0, 0, false},
      {"repeated", rom, {joined({rom, rom, rom, rom})}, Likeness::kRepeated, 0, 4, false},
      {"repeated twice", rom, {joined({rom, rom})}, Likeness::kRepeated, 0, 2, false},
      {"upper half of the image",
       rom,
       {joined({erased, rom})},
       Likeness::kPartOfImage,
       1,
       2,
       false},
      {"third quarter",
       rom,
       {joined({other, more, rom, other})},
       Likeness::kPartOfImage,
       2,
       4,
       false},
      {"odd bytes of the image",
       rom,
       {interleave(other, rom)},
       Likeness::kBytesOfImage,
       1,
       2,
       false},
      {"byte-swapped", rom, {byte_swapped(rom)}, Likeness::kByteSwapped, 0, 0, false},
      {"inverted", rom, {inverted(rom)}, Likeness::kInverted, 0, 0, false},
      {"lower half, the rest erased",
       joined({rom, erased}),
       {rom},
       Likeness::kPartFilled,
       0,
       2,
       false},
      {"last quarter, the rest 00",
       joined({Bytes(0x3000, 0), rom}),
       {rom},
       Likeness::kPartFilled,
       3,
       4,
       false},
      {"half of a ROM that holds it twice",
       joined({rom, rom}),
       {rom},
       Likeness::kPartDoubled,
       0,
       2,
       false},
      {"upper half, the lower given",
       joined({other, rom}),
       {rom, other},
       Likeness::kPartOfPair,
       1,
       2,
       false},
      {"even bytes, the odd given",
       interleave(rom, other),
       {rom, other},
       Likeness::kPartOfPair,
       0,
       2,
       true},
  };
  for (const auto& c : cases) {
    for (const bool xml : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (xml ? " (XML)" : " (text)"));
      // The decoy comes first in the catalogue, so code that simply took the first ROM of the
      // right size would be caught.
      const std::vector<CatalogueRom> roms = {
          {"decoy", "decoy", code_bytes(c.catalogued.size(), 9)}, {"set", "target", c.catalogued}};
      const auto found = identify_against(xml ? xml_dat(roms) : text_dat(roms), c.images);
      // Has to be an ASSERT: front() on an empty vector is undefined.
      ASSERT_FALSE(found[0].found.empty());
      const Identified& f = found[0].found.front();
      EXPECT_EQ(f.entry.name, "target");
      EXPECT_EQ(f.entry.set, "set");
      EXPECT_TRUE(f.sha1_checked);
      EXPECT_EQ(f.way.likeness, c.likeness);
      EXPECT_EQ(f.way.part, c.part);
      EXPECT_EQ(f.way.parts, c.parts);
      EXPECT_EQ(f.way.interleaved, c.interleaved);
      // The decoy must not turn up further down the list either.
      for (const Identified& g : found[0].found) EXPECT_NE(g.entry.name, "decoy");
    }
  }
}

TEST(Identify, TellsWhatItFoundInOneLine) {
  const Bytes rom = code_bytes(0x1000, 1);
  const Bytes other = code_bytes(0x1000, 2);
  const std::string dat = xml_dat({{"pacman", "a.6e", rom},
                                   {"puckman", "a.6e", rom},
                                   {"pair", "even-odd", interleave(rom, other)},
                                   {"old", "nosha", other, false}});
  // The first two images are also the even and odd bytes of one ROM, the third holds the first
  // twice, and the last is in no catalogue.
  const auto found = identify_against(dat, {rom, other, joined({rom, rom}), code_bytes(0x800, 5)});
  std::vector<std::string> lines = identity_lines(found[0]);
  // The best match makes the first line and the lesser one a line of its own; the second set with
  // the same ROM only lengthens the first line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "image0.bin: exactly \"a.6e\" of \"pacman\" (t.dat:4): size, CRC-32 and SHA-1 agree; "
            "also in \"puckman\"");
  EXPECT_EQ(lines[1],
            "also partly: the even bytes of \"even-odd\" of \"pair\" (t.dat:10) (one part of a "
            "16-bit pair), \"image1.bin\" its odd bytes");
  lines = identity_lines(found[1]);
  EXPECT_EQ(lines[0],
            "image1.bin: exactly \"nosha\" of \"old\" (t.dat:13); size and CRC-32 agree (the "
            "catalogue gives no SHA-1)");
  lines = identity_lines(found[2]);
  EXPECT_EQ(lines[0],
            "image2.bin: partly: \"a.6e\" of \"pacman\" (t.dat:4) repeated 2 times: a smaller "
            "part read as a larger type; also in \"puckman\"");
  lines = identity_lines(found[3]);
  // An unknown image gets a hint as its second line, because twice its 2048 bytes is a size the
  // catalogue has.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("image3.bin: no ROM of the catalogues (2048 bytes, CRC-32 ", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(", SHA-1 " + sha1_text(sha1_of(code_bytes(0x800, 5))) + ")"),
            std::string::npos);
  // The catalogue holds ROMs twice its size: it may be a half of one.
  EXPECT_EQ(lines[1],
            "the catalogues hold ROMs of 4096 bytes: if it is one part of one, give the other "
            "parts with it");
}

// A ROM split over four smaller parts: the four reads, given in the ROM's order, are its
// quarters, each told which it is; in another order, or one short, they are not.
TEST(Identify, FourImagesInOrderAreTheQuartersOfAROM) {
  // Four pieces of 0x800 bytes make a ROM of 0x2000. They differ from one another, so their order
  // matters.
  const std::vector<Bytes> parts = {code_bytes(0x800, 1), code_bytes(0x800, 2),
                                    code_bytes(0x800, 3), code_bytes(0x800, 4)};
  const std::string dat =
      xml_dat({{"board", "big.u1", joined({parts[0], parts[1], parts[2], parts[3]})}});
  const auto found = identify_against(dat, parts);
  ASSERT_EQ(found.size(), 4u);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Exactly one match each: a quarter must not be reported a second time as something else.
    ASSERT_EQ(found[k].found.size(), 1u);
    EXPECT_EQ(found[k].found[0].way.likeness, Likeness::kPartOfPair);
    EXPECT_EQ(found[k].found[0].way.part, k);
    EXPECT_TRUE(found[k].found[0].sha1_checked);
  }
  EXPECT_EQ(identity_lines(found[1])[0],
            "image1.bin: partly: the second quarter of \"big.u1\" of \"board\" (t.dat:4), the "
            "quarters \"image0.bin\", \"image1.bin\", \"image2.bin\" and \"image3.bin\" in "
            "that order");

  // Two swapped pieces still add up to the right size, so only the digest can turn them down;
  // three pieces come to 0x1800 bytes, which is no ROM's size here.
  const struct {
    const char* what;
    std::vector<Bytes> images;
  } misses[] = {
      {"two swapped", {parts[0], parts[2], parts[1], parts[3]}},
      {"one short", {parts[0], parts[1], parts[2]}},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.what);
    for (const ImageIdentity& identity : identify_against(dat, m.images))
      EXPECT_TRUE(identity.found.empty());
  }
}

// Size and CRC-32 agreeing is not enough where the catalogue gives a SHA-1 that does not.
TEST(Identify, ASha1ThatDisagreesIsNoMatch) {
  const Bytes rom = code_bytes(0x1000, 1);
  std::string dat = xml_dat({{"set", "target", rom}});
  const std::string right = sha1_text(sha1_of(rom));
  // The replacement is as long as the real digest and still valid hex, so the catalogue reads
  // without error and size and CRC-32 keep agreeing. Only the SHA-1 check can refuse the match.
  dat.replace(dat.find(right), right.size(), std::string(40, 'a'));
  const auto found = identify_against(dat, {rom});
  EXPECT_TRUE(found[0].found.empty());
  // The near miss is kept apart from the matches, so that it can be told to the user without
  // counting as found.
  ASSERT_EQ(found[0].collisions.size(), 1u);
  const std::vector<std::string> lines = identity_lines(found[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("image0.bin: no ROM of the catalogues", 0), 0u);
  EXPECT_EQ(lines[1],
            "\"target\" of \"set\" (t.dat:4) agrees in size and CRC-32 (exact) but not in SHA-1: "
            "not that ROM");
}

// The index holds sizes and CRC-32s; the names and digests come from reading the file again,
// which must still hold what it held.
TEST(DatIndex, FindsBySizeAndCrcAndReadsTheRestAgain) {
  ScratchDir dir;
  const Bytes a = code_bytes(0x100, 1);
  const Bytes b = code_bytes(0x100, 2);
  const std::string path = dir.file("x.dat");
  // The ROMs get the ordinals 0 to 3 in the order of the file. The first and third have the same
  // bytes, which gives one size and CRC-32 two owners, and the fourth was never dumped.
  write_file(path, text_dat({{"one", "a", a}, {"two", "b", b}, {"three", "a2", a}}) +
                       "game ( name four rom ( name nd size 256 crc 0 flags nodump ) )\n");
  DatIndex index;
  index.read_file(path);
  EXPECT_EQ(index.roms(), 4u);
  EXPECT_EQ(index.sets(), 4u);
  EXPECT_EQ(index.indexed(), 3u);  // the one never dumped has no digests
  // Both owners of the digest are given, in rising order.
  EXPECT_EQ(index.find(0x100, crc32_of(a)), (std::vector<uint32_t>{0, 2}));
  // The right CRC-32 with a size one byte off finds nothing: both have to agree.
  EXPECT_TRUE(index.find(0x101, crc32_of(a)).empty());
  // The undumped ROM states a crc of 0 and this very size, and must still not be found by them.
  EXPECT_TRUE(index.find(0x100, 0).empty());
  EXPECT_TRUE(index.has_size(0x100));
  EXPECT_FALSE(index.has_size(0x200));
  const std::vector<uint32_t> wanted = {0, 2};
  const std::vector<DatEntry> entries = index.details(wanted);
  ASSERT_EQ(entries.size(), 2u);
  // The entries follow the order of the ordinals asked for, so the second is ordinal 2.
  EXPECT_EQ(entries[1].set, "three");
  EXPECT_EQ(entries[1].name, "a2");
  EXPECT_EQ(entries[1].sha1, sha1_of(a));
  // The file now holds a single ROM, so ordinal 2 no longer exists. details() must throw rather
  // than give back entries that do not belong to the index.
  write_file(path, text_dat({{"one", "a", a}}));
  EXPECT_THROW(index.details(wanted), DatError);
}

}  // namespace
}  // namespace eprom::testing
