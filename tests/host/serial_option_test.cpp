// Where a serial number goes in each part's image, and how it is written there.

#include "host/options/serial_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eprom {
namespace {

// Two tables drive the field parser and the byte writer. An accepted text is parsed into a
// SerialField, which then goes to serial_bytes with a serial of its own; a refused text stops at
// the parser, whose message is searched for a telling phrase.
struct CodingCase {
  const char* field_text;
  uint64_t serial;
  std::vector<uint8_t> bytes;  // empty: does not fit
};

// BCD packs two decimal digits into a byte, so 1234 becomes 12 34 and 100 is too large for one
// byte. ASCII spends a byte on each digit and pads with '0', so 42 in four bytes reads 0042.
TEST(SerialOption, EachCodingWritesTheNumberItsWay) {
  const std::vector<CodingCase> cases = {
      {"0:2:1", 0x1234, {0x34, 0x12}},
      {"0:2:1:le", 0xFFFF, {0xFF, 0xFF}},
      {"0:3:1:be", 0x1234, {0x00, 0x12, 0x34}},
      {"0:2:1:bcd", 1234, {0x12, 0x34}},
      {"0:3:1:bcd", 7, {0x00, 0x00, 0x07}},
      {"0:4:1:ascii", 42, {'0', '0', '4', '2'}},
      {"0:8:1", 0xFFFFFFFFFFFFFFFF, std::vector<uint8_t>(8, 0xFF)},
      {"0:1:1", 256, {}},
      {"0:2:1:be", 0x10000, {}},
      {"0:1:1:bcd", 100, {}},
      {"0:2:1:ascii", 100, {}},
  };
  for (const CodingCase& c : cases) {
    SCOPED_TRACE(c.field_text);
    SerialField field;
    std::string error;
    // Each text here starts its series at 1, which fits, so parsing must succeed even in the rows
    // whose serial is too large.
    ASSERT_TRUE(parse_serial_field(c.field_text, field, error)) << error;
    const auto bytes = serial_bytes(field, c.serial);
    if (c.bytes.empty()) {
      EXPECT_FALSE(bytes.has_value());
    } else {
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(*bytes, c.bytes);
    }
  }
}

// The first serial is already held against length and coding here: 256 needs two bytes as le, so
// "0:1:256" fails in the parser.
TEST(SerialOption, RefusesAFieldThatCannotBe) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"0x1FF0:2", "three or four fields"},
      {"0x1FF0:2:1:le:x", "three or four fields"},
      {"0x10000:2:1", "an address from 0 to 0xFFFF"},
      {"zz:2:1", "an address"},
      {"0:0:1", "a length of 1 to 32"},
      {"0:33:1", "a length of 1 to 32"},
      {"0:2:-1", "the first serial number"},
      {"0:2:", "the first serial number"},
      {"0:2:1:hex", "le, be, bcd or ascii"},
      {"0:1:256", "does not fit 1 byte as le"},
      {"0:2:100000:ascii", "does not fit 2 bytes as ascii"},
      {"0:2:99999999999999999999", "the first serial number"},
  };
  for (const auto& [field_text, says] : cases) {
    SCOPED_TRACE(field_text);
    SerialField field;
    std::string error;
    EXPECT_FALSE(parse_serial_field(field_text, field, error));
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace eprom
