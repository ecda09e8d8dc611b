// The simulated card on its own: what the part drives, which address lines it sees, how its
// cells program, the fixture's memory and the --chip settings.

#include <gtest/gtest.h>

#include "case_names.h"
#include "device/passes.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Drives a simulated EPROM card through its port addresses and checks what its cells, fixture
// memory and callbacks then show. Card joins a SimCard to a VirtualClock, so a pulse lasts as many
// counts as the test waits between two port writes. A part gets its contents from insert() or from
// pulses, and is then seen either through the input port, where selection, stuck lines and flaky
// bits take effect, or through contents(), which shows the cells themselves. The ChipOptions tests
// check the parser that turns a --chip text into the settings such a card is built from.
constexpr uint16_t kLo = 0x314, kHi = 0x315, kData = 0x316, kControl = 0x317, kIn = 0x318;

struct Card {
  explicit Card(std::string_view text) : card(chip(text), clock) {}
  // Takes raw port bytes, because the high port carries more than address lines: its bit 6 is the
  // program pin of a 2764 or 27128, but A14 on a 27256 or 27512.
  void address(uint8_t hi, uint8_t lo) {
    card.out(kLo, lo);
    card.out(kHi, hi);
  }
  // Leaves control at 0x00, with the part selected and its outputs on, so a pulse that follows has
  // to write its own control value first.
  uint8_t read(uint8_t hi, uint8_t lo) {
    address(hi, lo);
    card.out(kControl, 0x00);
    return card.in(kIn);
  }
  // A pulse on the program pin of a 2764 or 27128 at `address`.
  void pin_pulse(uint16_t addr, uint8_t data, uint32_t counts, uint8_t control = 0x06) {
    // Bit 6 starts high, which keeps the program pin inactive while the address settles. For
    // 0x0123 the ports get 0x41 and 0x23, and the pulse is the high port going to 0x01 and back to
    // 0x41.
    const auto hi = static_cast<uint8_t>((addr >> 8) | 0x40);
    address(hi, static_cast<uint8_t>(addr));
    card.out(kData, data);
    // Programming needs bit 0 low (selected), bit 1 high (outputs off) and bit 2 high (supply on),
    // which is the default 0x06. Address, data and control must all stand before bit 6 falls,
    // since that edge starts the pulse.
    card.out(kControl, control);
    card.out(kHi, static_cast<uint8_t>(hi & ~0x40));
    clock.wait(counts);
    card.out(kHi, hi);
    card.out(kControl, 0x07);
  }
  // A chip-select pulse, as the parts whose pin 27 is A14 are programmed.
  void select_pulse(uint16_t addr, uint8_t data, uint32_t counts) {
    address(static_cast<uint8_t>(addr >> 8), static_cast<uint8_t>(addr));
    card.out(kData, data);
    // Bit 6 of the high port is an address line here, so bit 0 of control makes the pulse instead.
    // 0x07 brings the supply up with the part not selected; the step to 0x06 then starts the time
    // and the return to 0x07 ends it.
    card.out(kControl, 0x07);
    card.out(kControl, 0x06);
    clock.wait(counts);
    card.out(kControl, 0x07);
  }
  // Must stay declared before card: members are built in this order, and card is given the clock
  // in its constructor.
  VirtualClock clock;
  SimCard card;
};

TEST(SimCard, ThePartDrivesTheBusOnlyWhenSelectedWithOutputsOn) {
  Card c("2764");
  auto image = std::vector<uint8_t>(0x2000, 0xFF);
  image[5] = 0x3C;
  c.card.insert(image);
  c.address(0x40, 0x05);
  struct Case {
    uint8_t control;
    uint8_t read;
  };
  // The cell shows only with bits 0 and 1 both low. 0x00 and 0x04 differ just in the supply bit
  // and both read 0x3C; the other rows set bit 0, bit 1 or both, and the bus reads 0xFF.
  for (const Case& k : {Case{0x00, 0x3C}, Case{0x04, 0x3C}, Case{0x01, 0xFF}, Case{0x02, 0xFF},
                        Case{0x03, 0xFF}, Case{0x06, 0xFF}, Case{0x07, 0xFF}}) {
    c.card.out(kControl, k.control);
    EXPECT_EQ(c.card.in(kIn), k.read) << "control " << int(k.control);
  }
  for (uint16_t port : {kLo, kHi, kData, kControl}) EXPECT_EQ(c.card.in(port), 0xFF);
}

// hi and lo are the bytes written to the address ports, and cell is the address the part is
// expected to make of them. A 2764A given 0x92 and 0x34 keeps the low five bits of 0x92, which is
// 0x12, and so sees 0x1234.
struct LineCase {
  const char* chip;
  uint8_t hi, lo;
  uint32_t cell;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.chip << ", address ports " << std::hex << int{c.hi} << " " << int{c.lo};
}

class AddressLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(AddressLines, ThePartSeesOnlyItsOwnLines) {
  const LineCase& k = GetParam();
  Card c(k.chip);
  std::vector<uint8_t> image(c.card.chip().size, 0xFF);
  // One zero cell in an otherwise erased image: reading 0x00 proves that this very cell was
  // reached, as any other would give 0xFF.
  image[k.cell] = 0x00;
  c.card.insert(image);
  EXPECT_EQ(c.read(k.hi, k.lo), 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, AddressLines,
    ::testing::Values(LineCase{"2764", 0x40, 0x05, 0x0005}, LineCase{"2764", 0xFF, 0xFF, 0x1FFF},
                      LineCase{"2764", 0x20, 0x05, 0x0005},   // A13 goes nowhere
                      LineCase{"2764A", 0x92, 0x34, 0x1234},  // nor bit 7
                      LineCase{"27128", 0x60, 0x05, 0x2005}, LineCase{"27128A", 0xC0, 0x00, 0x0000},
                      LineCase{"27256", 0x45, 0x06, 0x4506}, LineCase{"27256A", 0x80, 0x00, 0x0000},
                      LineCase{"27512", 0xC1, 0x02, 0xC102}, LineCase{"27512", 0x41, 0x02, 0x4102}),
    NamedBy<&LineCase::chip>());

TEST(SimCard, ASmallerPartShowsMirrorImagesToALargerType) {
  SimRig rig("2764");
  // The program reads 0x10000 bytes for this type while the part holds 0x2000. The upper address
  // lines choose no cell in the part, so its contents come round 0x10000 / 0x2000 = 8 times.
  select_type(rig.prog, '7');
  const auto image = pattern(0x2000);
  rig.insert(image);
  ASSERT_TRUE(rig.call(EPROM_BUF, " "));
  for (uint32_t copy = 0; copy < 8; ++copy)
    EXPECT_TRUE(std::equal(image.begin(), image.end(), rig.prog.BUFFER.begin() + copy * 0x2000))
        << "copy " << copy;
}

TEST(SimCard, ProgrammingOnlyTurnsOnesIntoZeros) {
  Card c("2764");
  c.pin_pulse(0x0123, 0xF0, 0x144);
  EXPECT_EQ(c.card.contents()[0x0123], 0xF0);
  // The cell ends up as the AND of old and new data: 0xF0 & 0x3F = 0x30. The later pulse with 0xFF
  // shows that even a long one cannot set a bit again.
  c.pin_pulse(0x0123, 0x3F, 0x144);
  EXPECT_EQ(c.card.contents()[0x0123], 0x30);
  c.pin_pulse(0x0123, 0xFF, 0x5100);
  EXPECT_EQ(c.card.contents()[0x0123], 0x30);
  EXPECT_EQ(c.card.contents()[0x0122], 0xFF);
  EXPECT_EQ(c.card.contents()[0x0124], 0xFF);
}

struct PulseCase {
  const char* name;
  const char* chip;
  // A plain function pointer, so the lambdas in the table must not capture; all they need comes
  // through the Card argument.
  void (*pulses)(Card&);
  bool programs;
};

void PrintTo(const PulseCase& c, std::ostream* os) { *os << c.name; }

class PulseTime : public ::testing::TestWithParam<PulseCase> {};

// No image is inserted, so the part starts erased and the cell at 0x0100 ends as 0x5A or stays
// 0xFF. Each entry in the table has to aim its pulses at that address.
TEST_P(PulseTime, ACellProgramsOnceItHasHadItsPulseTime) {
  Card c(GetParam().chip);
  GetParam().pulses(c);
  EXPECT_EQ(c.card.contents()[0x0100], GetParam().programs ? 0x5A : 0xFF);
}

// Entries meant to fail for a reason other than time still wait 0x5100 counts, 64 times the
// default need of 0x144, so a short pulse cannot be what stops them. Entries about time sit at the
// limit where they can: 0x143 fails and 0x144 programs, and a slow cell needing 0x1000 fails at
// 0xFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, PulseTime,
    ::testing::Values(PulseCase{"OneFirstIntelligentPulse", "2764",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x144); }, true},
                      PulseCase{"OneCountShort", "2764",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x143); }, false},
                      PulseCase{"ShortPulsesAddUp", "27128",
                                [](Card& c) {
                                  // 0x143 + 1 = 0x144, so the time a cell has had must be kept
                                  // while the part is deselected between the two pulses.
                                  c.pin_pulse(0x100, 0x5A, 0x143);
                                  c.pin_pulse(0x100, 0x5A, 1);
                                },
                                true},
                      PulseCase{"NoSupply", "2764",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x5100, 0x02); }, false},
                      PulseCase{"OutputsOn", "2764",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x5100, 0x04); }, false},
                      PulseCase{"NotSelected", "2764",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x5100, 0x07); }, false},
                      PulseCase{"ProgramPinHigh", "2764",
                                [](Card& c) {
                                  // 0x41 keeps bit 6 high throughout, so supply, selection and
                                  // data are all in place but the program pin never goes low.
                                  c.address(0x41, 0x00);
                                  c.card.out(kData, 0x5A);
                                  c.card.out(kControl, 0x06);
                                  c.clock.wait(0x5100);
                                  c.card.out(kControl, 0x04);
                                },
                                false},
                      PulseCase{"ChipSelectPulse27256", "27256",
                                [](Card& c) { c.select_pulse(0x100, 0x5A, 0x144); }, true},
                      PulseCase{"ChipSelectPulse27512", "27512",
                                [](Card& c) { c.select_pulse(0x100, 0x5A, 0x144); }, true},
                      PulseCase{"SlowerPartShortPulse", "2764,pulse=0x5100",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x2880); }, false},
                      PulseCase{"SlowerPartStandardPulse", "2764,pulse=0x5100",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x5100); }, true},
                      PulseCase{"SlowCell", "2764,slow=0x00FF-0x0101:0x1000",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0xFFF); }, false},
                      PulseCase{"SlowCellEnough", "2764,slow=0x0100:0x1000",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x1000); }, true},
                      PulseCase{"DeadCell", "27256,dead=256",
                                [](Card& c) {
                                  // The rule gives the address in decimal: 256 is 0x100, the cell
                                  // pulsed here.
                                  for (int i = 0; i < 100; ++i) c.select_pulse(0x100, 0x5A, 0x5100);
                                },
                                false},
                      PulseCase{"LaterRuleWins", "2764,dead=0-0x1FFF,slow=0x100:0x144",
                                [](Card& c) { c.pin_pulse(0x100, 0x5A, 0x144); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimCard, TheFixtureStoresOnTheRisingStrobeAtTheAddressHeldWhileItWasLow) {
  Card c("2764");
  // Bit 4 of the high port is the strobe. The low address and the data are written first, then
  // hi_low with bit 4 clear and hi_high with it set, and the rising edge stores the byte.
  auto strobe = [&c](uint8_t hi_low, uint8_t lo, uint8_t data, uint8_t hi_high) {
    c.card.out(kLo, lo);
    c.card.out(kData, data);
    c.card.out(kHi, hi_low);
    c.card.out(kHi, hi_high);
  };
  // 0x05 puts 5 on A8-A10, so with 0x67 on the low port the byte lands at 0x567.
  strobe(0x05, 0x67, 0x11, 0x15);  // A8-A10 from the strobe's low phase
  strobe(0x00, 0x68, 0x22, 0x1F);  // the lines that come up with the strobe do not count
  strobe(0x08, 0x69, 0x33, 0x18);  // A11 (bit 3) goes nowhere: 2 KB of memory
  strobe(0xE7, 0x6A, 0x44, 0x10);  // nor A12 and up
  c.card.out(kData, 0x55);
  c.card.out(kHi, 0x10);  // no edge: the strobe is already high
  c.card.out(kHi, 0x12);
  const auto& m = c.card.fixture();
  EXPECT_EQ(m[0x567], 0x11);
  EXPECT_EQ(m[0x068], 0x22);
  EXPECT_EQ(m[0x069], 0x33);
  EXPECT_EQ(m[0x76A], 0x44);
  // The fixture memory starts as 0xFF, and four bytes have been stored. The count also rules out
  // stray writes, including one from the 0x55 that was set up without an edge.
  EXPECT_EQ(std::count(m.begin(), m.end(), 0xFF), 0x800 - 4);
}

TEST(SimCard, TellsWhenTheCardGoesIdleAndWhenTheFixtureHasItsData) {
  Card c("2764");
  int idle = 0, filled = 0;
  c.card.on_idle = [&idle] { ++idle; };
  c.card.on_fixture_filled = [&filled] { ++filled; };
  // 0x03 stands twice in this list, once after a read state and once after 0x07, and two idle
  // calls are expected. The write of 0x03 to the high address port that follows must not add a
  // third, since the signal belongs to the control port.
  for (uint8_t v : {0x00, 0x03, 0x07, 0x03, 0x02, 0x18, 0x1C}) c.card.out(kControl, v);
  c.card.out(kHi, 0x03);
  EXPECT_EQ(idle, 2);
  EXPECT_EQ(filled, 1);
}

struct OptionsCase {
  const char* text;
  const char* name;
  uint32_t size;
  bool a14;
  uint32_t pulse;
  std::size_t rules;
};

TEST(ChipOptions, ParsesTheTypeAndItsSettings) {
  // Type names are taken in either case and stored in upper case. Numbers may be decimal or hex,
  // so pulse=20736 gives 0x5100. The rule count covers slow and dead; pulse changes the default
  // need and is not a rule.
  for (const OptionsCase& k : {OptionsCase{"2764", "2764", 0x2000, false, 0x144, 0},
                               OptionsCase{"2764a", "2764A", 0x2000, false, 0x144, 0},
                               OptionsCase{"27128A", "27128A", 0x4000, false, 0x144, 0},
                               OptionsCase{"27256", "27256", 0x8000, true, 0x144, 0},
                               OptionsCase{"27512,pulse=20736", "27512", 0x10000, true, 0x5100, 0},
                               OptionsCase{"27256A,slow=0x10-0x1F:0x800,dead=0x7FFF,pulse=0x288",
                                           "27256A", 0x8000, true, 0x288, 2}}) {
    const Result<ChipOptions> parsed = parse_chip_options(k.text);
    ASSERT_TRUE(parsed.ok()) << k.text << ": " << parsed.error();
    ChipOptions chip = parsed.value();
    EXPECT_EQ(chip.name, k.name);
    EXPECT_EQ(chip.size, k.size);
    EXPECT_EQ(chip.pin27_is_a14, k.a14);
    EXPECT_EQ(chip.pulse_needed, k.pulse);
    EXPECT_EQ(chip.rules.size(), k.rules);
  }
  const Result<ChipOptions> parsed = parse_chip_options("27256A,slow=0x10-0x1F:0x800,dead=0x7FFF");
  ASSERT_TRUE(parsed.ok());
  ChipOptions chip = parsed.value();
  // Ranges include both ends: 0x0F still has the default need, while 0x10 and 0x1F have the slow
  // one. A dead cell has no need at all, given as nullopt rather than as a very large number.
  EXPECT_EQ(chip.needed_at(0x0F), 0x144u);
  EXPECT_EQ(chip.needed_at(0x10), 0x800u);
  EXPECT_EQ(chip.needed_at(0x1F), 0x800u);
  EXPECT_EQ(chip.needed_at(0x7FFF), std::nullopt);
}

TEST(ChipOptions, StuckLinesAreHeldAtTheirLevelAndTheLastSettingOfALineWins) {
  const Result<ChipOptions> parsed =
      parse_chip_options("27512,stuck=d3:0,stuck=D7:1,stuck=A15:1,stuck=a0:0,stuck=D3:1");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ChipOptions chip = parsed.value();
  // Each mask has a bit for every line held at that level. D3 is first set to 0 and then to 1, so
  // it must leave data_low and join D7 in data_high: 0x08 + 0x80 = 0x88.
  EXPECT_EQ(chip.data_low, 0x00);
  EXPECT_EQ(chip.data_high, 0x88);
  EXPECT_EQ(chip.address_low, 0x0001u);
  EXPECT_EQ(chip.address_high, 0x8000u);
}

TEST(SimCard, AStuckSocketLineHoldsItsPinForReadsAndPulses) {
  VirtualClock clock;
  const Result<ChipOptions> parsed = parse_chip_options("2764,stuck=D1:0,stuck=D6:1,stuck=A4:1");
  ASSERT_TRUE(parsed.ok());
  ChipOptions chip = parsed.value();
  SimCard card(chip, clock);
  std::vector<uint8_t> image(0x2000);
  // Each cell holds the low byte of its own address, so a value read back tells which cell
  // answered.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
  card.insert(image);
  const auto read_at = [&](uint16_t address) {
    card.out(0x314, static_cast<uint8_t>(address));
    card.out(0x315, static_cast<uint8_t>((address >> 8) | 0x40));
    card.out(0x317, 0x00);
    return card.in(0x318);
  };
  // Address 0x02 reads the cell at 0x12 (A4 held at 1): 0x12 with D1 at 0 and D6 at 1.
  EXPECT_EQ(read_at(0x02), 0x50);
  EXPECT_EQ(read_at(0x12), 0x50);
  // A pulse at 0x0140 lands on 0x0150 (0x50), and the part's data pins see 0x00 with D6 at 1:
  // only bit 4 programs.
  card.out(0x314, 0x40);
  // The high port still holds 0x40 from the last read, so the program pin stays high while data
  // and control are set. The later write of 0x01 supplies the high address and starts the pulse in
  // one step.
  card.out(0x316, 0x00);
  card.out(0x317, 0x06);
  card.out(0x315, 0x01);
  clock.wait(0x144);
  card.out(0x315, 0x41);
  // The cell held 0x50 and the pins show 0x40, so 0x50 & 0x40 = 0x40.
  EXPECT_EQ(card.contents()[0x0150], 0x40);
  EXPECT_EQ(card.contents()[0x0140], 0x40) << "the cell the card addressed is not reached";
}

TEST(ChipOptions, FlakyRulesAddUpTheirBitsAndTheSeedIsKept) {
  const Result<ChipOptions> parsed =
      parse_chip_options("27256,flaky=0x10-0x1F:0x08,flaky=0x18:0x81,flaky=0x7FFF,seed=7");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ChipOptions chip = parsed.value();
  struct Cell {
    uint32_t address;
    uint8_t bits;
  };
  // Unlike slow and dead rules, where the last one wins, flaky rules are joined: 0x18 lies in two
  // of them and gets 0x08 | 0x81 = 0x89. A rule without BITS makes the whole byte flaky, as at
  // 0x7FFF.
  for (const Cell& k : {Cell{0x0F, 0x00}, Cell{0x10, 0x08}, Cell{0x18, 0x89}, Cell{0x1F, 0x08},
                        Cell{0x20, 0x00}, Cell{0x7FFF, 0xFF}})
    EXPECT_EQ(chip.flaky_bits_at(k.address), k.bits) << std::hex << k.address;
  EXPECT_EQ(chip.seed, 7u);
  ASSERT_TRUE(parse_chip_options("2764").ok());
  chip = parse_chip_options("2764").value();
  EXPECT_EQ(chip.seed, std::nullopt);
  EXPECT_TRUE(chip.flaky.empty());
}

// Every read of a whole 2764, `reads` times over.
std::vector<std::vector<uint8_t>> read_part(std::string_view text, int reads) {
  // One card serves all the passes, so its random draws run on from one pass to the next instead
  // of starting again from the seed.
  Card c(text);
  std::vector<uint8_t> image(0x2000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  c.card.insert(image);
  std::vector<std::vector<uint8_t>> out;
  for (int n = 0; n < reads; ++n) {
    auto& read = out.emplace_back(0x2000);
    for (uint32_t a = 0; a < 0x2000; ++a)
      read[a] = c.read(static_cast<uint8_t>((a >> 8) | 0x40), static_cast<uint8_t>(a));
  }
  EXPECT_EQ(c.card.contents(), image) << "reads changed what the part holds";
  return out;
}

TEST(SimCard, AFlakyCellReadsItsBitsAtRandomAndOnlyThose) {
  // The fixed seed makes the draws the same on every run, so 64 passes either always show each
  // flaky bit at both levels or never do.
  const auto reads = read_part("2764,flaky=0x0100-0x0101:0x24,flaky=0x1FFF,stuck=D5:1,seed=3", 64);
  for (uint32_t a = 0; a < 0x2000; ++a) {
    uint8_t ones = 0xFF, zeros = 0xFF;  // bits always 1, always 0
    for (const auto& read : reads) {
      ones = static_cast<uint8_t>(ones & read[a]);
      zeros = static_cast<uint8_t>(zeros & ~read[a]);
    }
    // A bit that is in neither mask was seen at both levels. For 0x0100 the rule names D5 and D2
    // (0x24), but D5 is held, so only 0x04 may move.
    const uint8_t moved = static_cast<uint8_t>(~(ones | zeros));
    // D5 is held at 1 by the socket, whatever the cell gives.
    const uint8_t expected = a == 0x0100 || a == 0x0101 ? 0x04 : a == 0x1FFF ? 0xDF : 0x00;
    EXPECT_EQ(moved, expected) << std::hex << "cell " << a;
    const uint8_t stored = static_cast<uint8_t>(a * 7);
    // The bits that did not move must be the stored ones with D5 forced on. Cell 0x0100 stores
    // 0x00, so its steady bits read 0x20.
    EXPECT_EQ(ones & ~expected, (stored | 0x20) & ~expected) << std::hex << "cell " << a;
  }
}

TEST(SimCard, TheSeedMakesFlakyReadsRepeat) {
  // Each call builds a new card, so equal results come from the seed alone and not from state
  // carried over.
  const auto first = read_part("2764,flaky=0x0000-0x00FF,seed=11", 2);
  EXPECT_EQ(read_part("2764,flaky=0x0000-0x00FF,seed=11", 2), first);
  EXPECT_NE(read_part("2764,flaky=0x0000-0x00FF,seed=12", 2), first);
  EXPECT_NE(first[0], first[1]) << "a second read of the same part draws afresh";
}

TEST(ChipOptions, RefusesWhatItCannotTakeAndSaysWhy) {
  // says is a fragment of the message, so an entry fixes the part that matters to it and leaves
  // the rest of the wording free.
  struct Bad {
    const char* text;
    const char* says;
  };
  // Many entries sit just past a limit: 0x2000 is one beyond the last cell of a 2764, 0x100 one
  // above the largest mask, and 4294967296 one above the largest seed. Line numbers are refused
  // with a sign or with padding, as in D-1 and D0003.
  for (const Bad& k :
       {Bad{"2716", "--chip takes 2764, 2764A"},
        Bad{"", "not \"\""},
        Bad{"MC68701", "not \"MC68701\""},
        Bad{"2764,", "unknown setting \"\""},
        Bad{"2764,fast", "unknown setting \"fast\""},
        Bad{"2764,pulse=0", "pulse time of 1 count or more"},
        Bad{"2764,pulse=0x", "\"0x\" is not a pulse time"},
        Bad{"2764,pulse=99999999999", "is not a pulse time"},
        Bad{"2764,dead=0x2000", "0x2000 is outside the 2764 (0x0000-0x1FFF)"},
        Bad{"27512,dead=5-4", "5-4 is reversed (write the lower address first: 0x0004-0x0005)"},
        Bad{"2764,slow=5-1:0x800", "5-1 is reversed"},
        Bad{"2764,slow=0x1FFF-0x2000:9", "is outside the 2764"},
        Bad{"2764,dead=12ab", "\"12ab\" is not an address"},
        Bad{"2764,dead=", "unknown setting"},
        Bad{"2764,slow=0x10", "slow takes ADDR[-ADDR]:COUNTS"},
        Bad{"2764,slow=0x10:", "is not a pulse time"},
        Bad{"2764,slow=-:5", "is not an address"},
        Bad{"2764,stuck=D8:0", "stuck takes D0-D7 or A0-A12 of the 2764"},
        Bad{"2764,stuck=A13:1", "A0-A12"},
        Bad{"27512,stuck=A16:1", "A0-A15 of the 27512"},
        Bad{"2764,stuck=D3", "not \"D3\""},
        Bad{"2764,stuck=D3:2", "not \"D3:2\""},
        Bad{"2764,stuck=X3:0", "stuck takes"},
        Bad{"2764,stuck=D:0", "stuck takes"},
        Bad{"2764,stuck=D-1:0", "stuck takes"},
        Bad{"2764,stuck=D0003:0", "stuck takes"},
        Bad{"2764,flaky=0x2000", "0x2000 is outside the 2764"},
        Bad{"2764,flaky=9-3:1", "9-3 is reversed"},
        Bad{"2764,flaky=5:0", "BITS a mask from 0x01 to 0xFF, not \"5:0\""},
        Bad{"2764,flaky=5:0x100", "BITS a mask"},
        Bad{"2764,flaky=5:", "BITS a mask"},
        Bad{"2764,flaky=5:D3", "BITS a mask"},
        Bad{"2764,seed=", "unknown setting"},
        Bad{"2764,seed=-1", "seed takes a number from 0 to 4294967295, not \"-1\""},
        Bad{"2764,seed=4294967296", "seed takes a number"}}) {
    const Result<ChipOptions> parsed = parse_chip_options(k.text);
    EXPECT_FALSE(parsed.ok()) << k.text;
    const std::string& error = parsed.error();
    EXPECT_NE(error.find(k.says), std::string::npos) << k.text << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace eprom::testing
