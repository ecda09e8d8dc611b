// HEX and S-record files at the edges of their formats, each read by the program's reader and
// by srec_cat: where both take a file they place the same bytes at the same addresses; where
// the program refuses one, the case says whether srec_cat refuses it too, and where srec_cat
// does not, why the program differs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "host/binary.h"
#include "images/image_formats.h"
#include "images/records.h"

namespace eprom::testing {
namespace {

struct Edge {
  const char* what;
  std::string text;
  uint32_t offset;      // --offset: srec_cat's addresses less this are the 27512's
  const char* refused;  // empty: taken; else our message after "f:" (its line first)
  bool srec_cat_takes;  // for a refused file: whether srec_cat reads it all the same
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Lower-case digits, the record mark kept.
std::string lower_s_records(const std::string& text) {
  std::string s = lower(text);
  for (std::size_t at = 0; at < s.size(); at = s.find('\n', at) + 1) s[at] = 'S';
  return s;
}

std::string crlf(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

// srec_cat's reading of the file: the byte at each address, or nothing when it refuses it.
// It writes what it read as S3 records of one byte each.
std::optional<std::map<uint64_t, uint8_t>> srec_cat_reading(const ScratchDir& dir,
                                                            const std::string& text) {
  write_file(dir.file("edge.in"), text);
  const std::string command =
      "srec_cat '" + dir.file("edge.in") + "' " + (text[0] == ':' ? "-intel" : "-motorola") +
      " -o '" + dir.file("edge.out") + "' -motorola -address-length=4 -obs=1 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::map<uint64_t, uint8_t> cells;
  const std::string out = read_file(dir.file("edge.out"));
  for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
    if (out.compare(at, 4, "S306") != 0) continue;
    cells[std::stoull(out.substr(at + 4, 8), nullptr, 16)] =
        static_cast<uint8_t>(std::stoul(out.substr(at + 12, 2), nullptr, 16));
  }
  return cells;
}

using Bytes = std::vector<uint8_t>;

TEST(SrecCatAgreement, EdgesOfTheFormats) {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) GTEST_SKIP() << "no srec_cat";
  const auto I = intel_record;
  const auto S = s_record;
  const std::string end = intel_end();
  const Bytes sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Edge edges[] = {
      {"a record crossing 0xFFFF under type 04 runs on to 0x10000, past the part",
       I(4, 0, {0, 0}) + I(0, 0xFFF8, sixteen) + end, 0,
       "2: data at 0x10000 lies outside the 27512 (0x0000-0xFFFF)", true},
      {"the same record under --offset lands whole in the part",
       I(4, 0, {0, 0}) + I(0, 0xFFF8, sixteen) + end, 0x8000, "", false},
      {"before any address record, addresses run on past 0xFFFF too",
       I(0, 0xFFFE, {1, 2, 3, 4}) + end, 0x8000, "", false},
      {"a record crossing a segment's end under type 02 wraps round within the segment",
       I(2, 0, {0x10, 0x00}) + I(0, 0xFFFE, {1, 2, 3, 4}) + end, 0x10000, "", false},
      {"a segment's addresses reach past 1 MB", I(2, 0, {0xFF, 0xFF}) + I(0, 0x0010, {0xAA}) + end,
       0x100000, "", false},
      {"types 02 and 04 mixed: each sets the base until the next",
       I(4, 0, {0, 1}) + I(0, 0, {0x11}) + I(2, 0, {0x08, 0}) + I(0, 0, {0x22}) + I(4, 0, {0, 0}) +
           I(0, 0x8010, {0x33}) + end,
       0x8000, "", false},
      {"records out of order, and overlapping ones with the same values",
       I(0, 0x20, {5, 6}) + I(0, 0x10, {1, 2, 3}) + I(0, 0x11, {2, 3}) + end, 0, "", false},
      {"overlapping records that disagree", I(0, 0x10, {1, 2}) + I(0, 0x11, {9}) + end, 0,
       "2: a second value for 0x0011 (line 1 gave another)", false},
      {"start address records (types 03 and 05) are taken and ignored",
       I(3, 0, {0, 0, 0x10, 0}) + I(0, 0, {0xAA}) + I(5, 0, {0, 0, 0x10, 0}) + end, 0, "", false},
      {"lower-case hex", lower(I(0, 0x1A, {0xAB, 0xCD}) + end), 0, "", false},
      {"CR LF line ends and blank lines at the end", crlf(I(0, 0, {1, 2}) + end) + "\r\n\n\n", 0,
       "", false},
      {"what follows the end-of-file record is not the image's",
       I(0, 0, {1}) + end + I(0, 1, {2}) + "garbage\n", 0, "", false},
      {"an extended linear address record with an address field",
       I(4, 0x10, {0, 1}) + I(0, 0, {1}) + end, 0,
       "1: an extended linear address record (type 04) must hold 2 bytes at address 0000", false},
      {"an extended linear address record of three bytes", I(4, 0, {0, 1, 0}) + end, 0,
       "1: an extended linear address record (type 04) must hold 2 bytes", false},
      {"an extended segment address record with an address field",
       I(2, 1, {0x10, 0}) + I(0, 0, {1}) + end, 0,
       "1: an extended segment address record (type 02) must hold 2 bytes at address 0000", false},
      {"an extended segment address record of one byte", I(2, 0, {0x10}) + end, 0,
       "1: an extended segment address record (type 02) must hold 2 bytes", false},
      {"a start segment address record of three bytes", I(3, 0, {0, 0, 0x10}) + end, 0,
       "1: a start segment address record (type 03) must hold 4 bytes", false},
      {"a start linear address record of two bytes", I(5, 0, {0, 0x10}) + end, 0,
       "1: a start linear address record (type 05) must hold 4 bytes", false},
      {"a start linear address record with an address field",
       I(0, 0, {1}) + I(5, 4, {0, 0, 0x10, 0}) + end, 0,
       "2: a start linear address record (type 05) must hold 4 bytes at address 0000", false},
      {"an end-of-file record with data", I(0, 0, {1}) + I(1, 0, {0}), 0,
       "2: an end-of-file record (type 01) must hold no data", false},
      {"an unknown record type", I(6, 0, {1}) + end, 0, "1: unknown Intel HEX record type 06",
       false},
      // srec_cat wraps these round to address 0; no 32-bit target has memory there that the
      // file meant, so the program refuses rather than program it.
      {"a record crossing 0xFFFFFFFF under type 04",
       I(4, 0, {0xFF, 0xFF}) + I(0, 0xFFFE, {1, 2, 3, 4}) + end, 0xFFFF0000,
       "2: the record's data runs past 0xFFFFFFFF", true},
      // srec_cat only warns; a file cut short at a line's end would give a smaller image.
      {"no end-of-file record", I(0, 0, {1}), 0, "2: no end-of-file record", true},

      {"S2 and S3 addresses past 64 KB",
       S(2, 0x10000, {1, 2}) + S(3, 0x1FFFE, {3, 4}) + S(7, 0, {}), 0x10000, "", false},
      {"an S1 record crossing 0xFFFF runs on to 0x10000", S(1, 0xFFFE, {1, 2, 3}) + S(9, 0, {}),
       0x8000, "", false},
      {"S-records out of order, and overlapping ones with the same values",
       S(1, 0x20, {5}) + S(1, 0x10, {1, 2}) + S(1, 0x11, {2}) + S(9, 0, {}), 0, "", false},
      {"overlapping S-records that disagree", S(1, 0x10, {1, 2}) + S(1, 0x11, {9}) + S(9, 0, {}), 0,
       "2: a second value for 0x0011 (line 1 gave another)", false},
      {"a header, and a start address in the termination record",
       S(0, 0, {'h', 'i'}) + S(1, 0, {1}) + S(9, 0x1000, {}), 0, "", false},
      {"a count record that matches", S(1, 0, {1}) + S(1, 1, {2}) + S(5, 2, {}), 0, "", false},
      {"a count record that does not", S(1, 0, {1}) + S(5, 2, {}), 0,
       "2: the count record says 2 data records, the file has 1 before it", false},
      {"a count record with data", S(1, 0, {1}) + S(5, 1, {0}), 0,
       "2: a count record (S5, S6) must hold no data", false},
      {"lower-case hex digits", lower_s_records(S(1, 0x1A, {0xAB, 0xCD}) + S(9, 0, {})), 0, "",
       false},
      {"CR LF line ends and blank lines at the end",
       crlf(S(1, 0, {1, 2}) + S(9, 0, {})) + "\r\n\n\n", 0, "", false},
      {"an unknown type S4", S(4, 0, {1}) + S(9, 0, {}), 0, "1: unknown S-record type S4", false},
      // As with type 04 above.
      {"an S3 record crossing 0xFFFFFFFF under --offset",
       S(3, 0xFFFFFFFE, {1, 2, 3, 4}) + S(7, 0, {}), 0xFFFFFFF8,
       "1: the record's data runs past 0xFFFFFFFF", true},
      // srec_cat reads on after the termination record, other readers stop there: the file
      // means different images to different tools.
      {"an S-record after the termination record", S(1, 0, {1}) + S(9, 0, {}) + S(1, 1, {2}), 0,
       "3: an S-record after the termination record on line 2", true},
      {"no count or termination record", S(1, 0, {1}), 0, "2: no count record (S5, S6)", true},
  };
  ScratchDir dir;
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    ImageReadRules rules;
    rules.capacity = 0x10000;
    rules.part_name = "27512";
    rules.offset = e.offset;
    const auto theirs = srec_cat_reading(dir, e.text);
    if (*e.refused != '\0') {
      try {
        parse_image(e.text, "f", rules);
        ADD_FAILURE() << "taken";
      } catch (const ImageError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(std::string("f:") + e.refused, 0), 0u)
            << error.what();
      }
      EXPECT_EQ(theirs.has_value(), e.srec_cat_takes);
      continue;
    }
    ASSERT_TRUE(theirs.has_value()) << "srec_cat refuses it";
    Image ours;
    try {
      ours = parse_image(e.text, "f", rules);
    } catch (const ImageError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    EXPECT_EQ(ours.cells(), theirs->size());
    for (const auto& [address, value] : *theirs) {
      const uint64_t cell = address - e.offset;
      ASSERT_LT(cell, 0x10000u) << std::hex << address;
      EXPECT_TRUE(ours.present[cell]) << std::hex << address;
      EXPECT_EQ(ours.bytes[cell], value) << std::hex << address;
    }
  }
}

}  // namespace
}  // namespace eprom::testing
