// The card reset and the address output for each class of part.

#include "device/card_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/install_prompt.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Checks which bytes reach the card's ports when an address goes out and when the user is asked to
// install a part. The address cases select a type, reset the card, set the address counter and
// compare the two writes that DMP_ADDR makes. The prompt cases run CHK_SIZE on a simulated machine
// with scripted keys, then look at the port trace, the screen and the abandon flag. In both, the
// high byte depends on the type, because bit 6 of port 315 serves a different purpose in each
// class of part.
struct AddressCase {
  char type;
  uint16_t address;
  const char* lo;
  const char* hi;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside AddressCase.
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << "type " << c.type << ", address " << std::hex << c.address;
}

class DmpAddr : public ::testing::TestWithParam<AddressCase> {};

// For type '1', 0x1234 has the high byte 0x12, and with bit 6 held at 1 it goes out as 0x52; for
// type '5' the same address sends 0x12 unchanged.
TEST_P(DmpAddr, SendsTheLowByteThenTheHighByteWithBitSixAsThePartNeedsIt) {
  const AddressCase& c = GetParam();
  Rig rig;
  select_type(rig.prog, c.type);
  INIT_ROM(rig.prog);
  rig.prog.P.ADDR_CNT = c.address;
  // Marked after INIT_ROM, so the reset's own writes stay out of the comparison and exactly two
  // lines must remain.
  const auto mark = rig.trace_mark();
  DMP_ADDR(rig.prog);
  EXPECT_EQ(rig.trace_from(mark), (std::vector<std::string>{c.lo, c.hi}));
}

INSTANTIATE_TEST_SUITE_P(Types, DmpAddr,
                         ::testing::Values(
                             // 2764 and 27128: bit 6 is the program pin, held at 1.
                             AddressCase{'1', 0x1234, "OUT 314 34", "OUT 315 52"},
                             AddressCase{'1', 0x0000, "OUT 314 00", "OUT 315 40"},
                             AddressCase{'4', 0x3FFF, "OUT 314 FF", "OUT 315 7F"},
                             AddressCase{'8', 0x07FF, "OUT 314 FF", "OUT 315 47"},
                             // 27256 class: bit 6 is A14.
                             AddressCase{'5', 0x1234, "OUT 314 34", "OUT 315 12"},
                             AddressCase{'6', 0x0000, "OUT 314 00", "OUT 315 00"},
                             AddressCase{'5', 0x8000, "OUT 314 00", "OUT 315 80"},
                             // 27512: pin 27 is A14 as well, so it is driven like the 27256 class.
                             AddressCase{'7', 0x0000, "OUT 314 00", "OUT 315 00"},
                             AddressCase{'7', 0x4000, "OUT 314 00", "OUT 315 40"},
                             AddressCase{'7', 0x8000, "OUT 314 00", "OUT 315 80"},
                             AddressCase{'7', 0xBFFF, "OUT 314 FF", "OUT 315 BF"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so type and address together make the name, as in type1_1234.
                           char name[32];
                           std::snprintf(name, sizeof name, "type%c_%04X", info.param.type,
                                         info.param.address);
                           return std::string(name);
                         });

TEST(InstallPrompt, ResetsTheCardNamesThePartAndWaitsForAKey) {
  struct Case {
    char type;
    const char* hi;
    const char* prompt;
  };
  for (const Case& c : {Case{'1', "OUT 315 40", "Please install 2764 into socket."},
                        Case{'4', "OUT 315 40", "Please install 27128A into socket."},
                        Case{'6', "OUT 315 00", "Please install 27256A into socket."},
                        Case{'7', "OUT 315 00", "Please install 27512 into socket."},
                        Case{'8', "OUT 315 40", "Please install MC68701 into socket."}}) {
    SimRig rig;
    select_type(rig.prog, c.type);
    // A counter that is not zero beforehand gives the check for 0 below something to prove.
    rig.prog.P.ADDR_CNT = 0x1234;
    // With no keys scripted, the call cannot return once it waits for one, so false means it
    // reached the wait.
    EXPECT_FALSE(rig.call(CHK_SIZE, "")) << "waits for a key";
    EXPECT_EQ(rig.trace_from(0),
              (std::vector<std::string>{"OUT 314 00", c.hi, "OUT 316 00", "OUT 317 03"}));
    EXPECT_EQ(rig.prog.P.ADDR_CNT, 0);
    // The prompt is padded to 40 columns, so leftover text behind it would fail as well; a prompt
    // longer than 40 would make the unsigned padding length wrap.
    EXPECT_EQ(rig.text(0, 0, 40), std::string(c.prompt) + std::string(40 - strlen(c.prompt), ' '));
    EXPECT_EQ(rig.text(1, 0, 24), "Press any key to begin. ");
  }
}

TEST(InstallPrompt, EscSetsTheAbandonFlagAndAnyOtherKeyGoesOn) {
  struct Case {
    const char* key;
    uint8_t flag;
  };
  // The arrow and function keys are here because DOS delivers them as two codes, the first being
  // 0; neither may be taken for Esc.
  for (const Case& c : {Case{"<Esc>", kEscPressed}, Case{" ", 0}, Case{"<Up>", 0}, Case{"<F1>", 0},
                        Case{"<Enter>", 0}}) {
    SimRig rig;
    EXPECT_TRUE(rig.call(CHK_SIZE, c.key));
    EXPECT_EQ(rig.prog.P.ESC_FLAG, c.flag) << c.key;
    EXPECT_EQ(rig.row(0), std::string(80, ' ')) << "the screen is clear again: " << c.key;
    EXPECT_EQ(rig.pc.video.cursor_row, 0);
    EXPECT_EQ(rig.pc.video.cursor_col, 0);
  }
}

}  // namespace
}  // namespace eprom::testing
