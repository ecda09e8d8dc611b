// The program's table of EPROM types against the simulated card's own (the hardware), and
// against the type screen that shows it: a type mended in one place and not the others fails
// here.

#include "common/eprom_types.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/type_select.h"
#include "sim/chip_options.h"

namespace eprom::testing {
namespace {

std::string name_of(const EpromType& type) {
  return std::string(type.name.substr(0, type.name.find('$')));
}

TEST(EpromTypeTable, AgreesWithTheSimulatedPartsAndWithItself) {
  for (const EpromType& type : kEpromTypes) {
    SCOPED_TRACE(name_of(type));
    EXPECT_EQ(&eprom_type(type.digit), &type) << "the digit finds its own line";
    EXPECT_EQ(type.size, (type.rom_size + 1u) * 256u);
    EXPECT_EQ(type.catalogue.back(), '$');
    EXPECT_EQ(pin27_is_a14(type.rom_size), type.pin27 == Pin27::kA14);

    const bool socketed = type.pin27 != Pin27::kNone;
    const Result<ChipOptions> parsed = parse_chip_options(name_of(type));
    ASSERT_EQ(parsed.ok(), socketed) << parsed.error();
    if (!socketed) continue;
    const ChipOptions& chip = parsed.value();
    EXPECT_EQ(chip.size, type.size);
    EXPECT_EQ(chip.pin27_is_a14, type.pin27 == Pin27::kA14);
  }
}

TEST(EpromTypeTable, IsWhatTheTypeScreenLists) {
  const std::string screen(MSG1);
  for (const EpromType& type : kEpromTypes) {
    std::string line = std::string(1, static_cast<char>(type.digit)) + " ... " + name_of(type);
    if (type.pin27 != Pin27::kNone) {
      line.resize(12, ' ');
      char range[32];
      std::snprintf(range, sizeof range, " (Vpp=%s) 0 - %X\r\n", std::string(type.vpp).c_str(),
                    type.size - 1);
      line += range;
    } else {
      line += "\r\n";
    }
    EXPECT_NE(screen.find(line), std::string::npos) << line;
  }
}

TEST(EpromTypeTable, StartsWhereTheProgramStarts) {
  const PARMS P;
  EXPECT_EQ(eprom_type(P.ROM_TYPE).rom_size, P.ROM_SIZE);
  EXPECT_EQ(byte_count(P.BUFSIZE), eprom_type(P.ROM_TYPE).size);
}

TEST(EpromTypeTable, AnythingButASocketDigitNamesTheMc68701) {
  for (const uint8_t digit : {uint8_t{0}, uint8_t{'0'}, uint8_t{'8'}, uint8_t{'9'}, uint8_t{0xFF}})
    EXPECT_EQ(eprom_type(digit).name, TYP701) << int{digit};
}

// A name finds its type in any case, and only the whole name shown does: the "$" that ends
// the shown text, a blank or a prefix names nothing.
TEST(EpromTypeTable, ANameFindsItsTypeInAnyCaseAndNothingElseDoes) {
  for (const EpromType& type : kEpromTypes) {
    EXPECT_EQ(find_eprom_type(type_name(type)), &type) << name_of(type);
    EXPECT_EQ(type_name(type), name_of(type));
  }
  const struct {
    const char* name;
    char digit;  // 0: none
  } cases[] = {{"27256a", '6'}, {"Mc68701", '8'}, {"27512", '7'}, {"2764$", 0},
               {"2764 ", 0},    {"276", 0},       {"", 0},        {"27c64", 0}};
  for (const auto& c : cases) {
    const EpromType* found = find_eprom_type(c.name);
    if (c.digit == 0)
      EXPECT_EQ(found, nullptr) << c.name;
    else
      EXPECT_EQ(found, &eprom_type(static_cast<uint8_t>(c.digit))) << c.name;
  }
}

}  // namespace
}  // namespace eprom::testing
