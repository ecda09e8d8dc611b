#include "host/ports/port_card.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "common/console.h"
#include "fake_system.h"
#include "host/binary.h"
#include "host/ground/start_error.h"
#include "host/printer/printer_choice.h"
#include "host/script/script_keyboard.h"
#include "host/wiring/card_choice.h"

namespace eprom::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ids = IdCalls::Ids;

// No test may name the real /dev/port: a devport card always gets a scratch file.
PortCardAsked card_options(CardKind kind, const std::string& devport_path = "/nonexistent/port") {
  return {kind == CardKind::kDevPort, devport_path};
}

// Root behind sudo, as the card is usually started.
void through_sudo(FakeIdCalls& ids) {
  ids.current = FakeIdCalls::all(0, 0);
  ids.environment = {{"SUDO_UID", "1000"}, {"SUDO_GID", "1000"}};
}

TEST(PortCard, GrantsTheCardAndSpeakerPortsThenDropsRootThenServesOnlyThem) {
  Log log;
  FakeIdCalls ids(log);
  through_sudo(ids);
  auto fake = std::make_unique<FakeIoPorts>(log);
  fake->reads[0x318] = 0x5A;
  fake->reads[0x61] = 0x30;
  PortBus bus;
  auto card = bind_port_card(card_options(CardKind::kPorts), bus, std::move(fake), ids);

  EXPECT_THAT(log, ElementsAre("grant 314 5", "grant 042 2", "grant 061 1", "setgroups 1000",
                               "setresgid 1000 1000 1000", "setresuid 1000 1000 1000",
                               "clear capabilities", "setresuid -1 0 -1", "setresgid -1 0 -1"));
  log.clear();
  bus.out(0x314, 0x12);
  bus.out(0x317, 0x06);
  EXPECT_EQ(bus.in(0x318), 0x5A);
  // Ports next to the card's, and others the program never drives, stay off the hardware.
  for (const uint16_t port : {0x313, 0x319, 0x040, 0x060, 0x062, 0x3F8}) {
    bus.out(port, 0xAA);
    EXPECT_EQ(bus.in(port), 0xFF) << std::hex << port;
  }
  EXPECT_THAT(log, ElementsAre("out 314 12", "out 317 06", "in 318"));

  // The beep goes to the PC's own speaker.
  log.clear();
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  ScriptKeyboard keys;
  VirtualClock clock;
  Pc pc(keys, bus, clock, printer, disk, bell);
  BEEP(pc);
  EXPECT_THAT(log, ElementsAre("out 043 B6", "out 042 00", "out 042 02", "in 061", "out 061 33",
                               "out 061 30"));

  log.clear();
  card.reset();
  EXPECT_THAT(log, IsEmpty()) << "a normal end leaves the card as the program left it";
  bus.out(0x317, 0x03);
  EXPECT_THAT(log, IsEmpty()) << "the card's end detaches its ports";
}

TEST(PortCard, ARunBrokenOffMidPassLeavesTheCardIdleAndTheSpeakerSilent) {
  Log log;
  FakeIdCalls ids(log);
  auto fake = std::make_unique<FakeIoPorts>(log);
  fake->reads[0x61] = 0x33;
  PortBus bus;
  try {
    auto card = bind_port_card(card_options(CardKind::kPorts), bus, std::move(fake), ids);
    bus.out(0x317, 0x06);  // programming supply on, part selected
    log.clear();
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THAT(log, ElementsAre("out 314 00", "out 315 40", "out 316 00", "out 317 03", "in 061",
                               "out 061 30"));
}

TEST(PortCard, ARefusedGrantStopsTheStartWithOneLineAndAttachesNothing) {
  const struct {
    uint16_t refused;
    const char* message;
  } cases[] = {
      {0x314, "--card ports: cannot have the card's ports 0x314-0x318: Operation not permitted"},
      {0x042,
       "--card ports: cannot have the speaker timer's ports 0x42-0x43: Operation not "
       "permitted"},
      {0x061, "--card ports: cannot have the speaker gate's ports 0x61: Operation not permitted"},
  };
  for (const auto& c : cases) {
    Log log;
    FakeIdCalls ids(log);
    through_sudo(ids);
    auto fake = std::make_unique<FakeIoPorts>(log);
    fake->refuse_at = c.refused;
    PortBus bus;
    try {
      bind_port_card(card_options(CardKind::kPorts), bus, std::move(fake), ids);
      ADD_FAILURE() << "started";
    } catch (const StartError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(bus.in(0x318), 0xFF);
    for (const std::string& line : log) EXPECT_EQ(line.rfind("grant", 0), 0u) << line;
  }
}

// A scratch file in place of /dev/port: byte N is port N.
class DevPortFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes(0x400, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xEE);
    bytes[0x318] = 0x5A;
    bytes[0x61] = static_cast<char>(0xFF);
    write_file(path, bytes);
    // The program run as root behind sudo would read its scratch files as the user.
    unsetenv("SUDO_UID");
    unsetenv("SUDO_GID");
  }
  std::string byte_at(const std::string& file, std::size_t offset) const {
    const std::string bytes = read_file(file);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", offset < bytes.size() ? uint8_t(bytes[offset]) : 0);
    return hex;
  }
  ScratchDir dir;
  std::string path = dir.file("port");
  Log log;
  FakeIdCalls ids{log};
  PortBus bus;
};

TEST_F(DevPortFile, WritesAndReadsOneByteAtThePortsOffset) {
  through_sudo(ids);
  // The kernel's port file is opened while root, then root goes: the file moved away at the
  // drop is still the one used. The scratch file stands in for /dev/port.
  ids.on_drop = [this] { std::filesystem::rename(path, path + ".moved"); };
  auto card = bind_port_card(card_options(CardKind::kDevPort, path), bus, nullptr, ids, path);
  EXPECT_THAT(log, ::testing::Contains("setresuid 1000 1000 1000"));

  bus.out(0x314, 0x34);
  bus.out(0x315, 0x52);
  bus.out(0x316, 0xA5);
  bus.out(0x317, 0x06);
  bus.out(0x061, 0x03);
  EXPECT_EQ(bus.in(0x318), 0x5A);
  const std::string moved = path + ".moved";
  EXPECT_EQ(byte_at(moved, 0x313), "EE");
  EXPECT_EQ(byte_at(moved, 0x314), "34");
  EXPECT_EQ(byte_at(moved, 0x315), "52");
  EXPECT_EQ(byte_at(moved, 0x316), "A5");
  EXPECT_EQ(byte_at(moved, 0x317), "06");
  EXPECT_EQ(byte_at(moved, 0x318), "5A");
  EXPECT_EQ(byte_at(moved, 0x319), "EE");
  EXPECT_EQ(byte_at(moved, 0x061), "03");
  bus.out(0x319, 0x00);  // not the card's
  EXPECT_EQ(byte_at(moved, 0x319), "EE");
}

TEST_F(DevPortFile, AnyOtherFileIsOpenedOnlyAsTheUserUnderSudoAsInASetUserIdStart) {
  const struct {
    const char* name;
    Ids start;
    std::map<std::string, std::string> env;
  } starts[] = {
      {"set-user-ID root", {1000, 0, 0, 100, 100, 100}, {}},
      {"sudo", FakeIdCalls::all(0, 0), {{"SUDO_UID", "1000"}, {"SUDO_GID", "1000"}}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    ids.current = start.start;
    ids.environment = start.env;
    std::filesystem::remove(path);
    // The file is there for the user only once root is gone: it must be opened after the drop.
    ids.on_drop = [this] { write_file(path, std::string(0x400, '\0')); };
    auto card = bind_port_card(card_options(CardKind::kDevPort, path), bus, nullptr, ids);
    bus.out(0x316, 0x77);
    EXPECT_EQ(byte_at(path, 0x316), "77");
  }
}

TEST_F(DevPortFile, AFileThatCannotBeOpenedStopsTheStart) {
  through_sudo(ids);
  const std::string missing = dir.file("none");
  const std::string message = "cannot open " + missing + " for the card: No such file or directory";
  // The kernel's file: refused while still root, so that no id has changed.
  try {
    bind_port_card(card_options(CardKind::kDevPort, missing), bus, nullptr, ids, missing);
    ADD_FAILURE() << "started";
  } catch (const StartError& e) {
    EXPECT_EQ(e.what(), message);
  }
  EXPECT_THAT(log, IsEmpty());
  // Any other file: refused as the user.
  try {
    bind_port_card(card_options(CardKind::kDevPort, missing), bus, nullptr, ids);
    ADD_FAILURE() << "started";
  } catch (const StartError& e) {
    EXPECT_EQ(e.what(), message);
  }
  EXPECT_THAT(log, ::testing::Contains("setresuid 1000 1000 1000"));
}

TEST_F(DevPortFile, AStandInShorterThanThePortsReadsAsNobodyThere) {
  write_file(path, "");
  auto card = bind_port_card(card_options(CardKind::kDevPort, path), bus, nullptr, ids);
  EXPECT_EQ(bus.in(0x318), 0xFF);
}

TEST_F(DevPortFile, TheProgramDrivesTheCardThroughTheFile) {
  const auto run = [this](const char* keys) {
    write_file(dir.file("keys"), keys);
    const BinaryRun r = run_binary("--card devport=port --keys keys --screen screen", dir.path());
    EXPECT_EQ(r.status, 3) << r.out;
    return read_file(dir.file("screen"));
  };

  // A whole read pass ends with the card idle; the ports beside the card's are never written.
  run("m ");
  EXPECT_EQ(byte_at(path, 0x313), "EE");
  EXPECT_EQ(byte_at(path, 0x314), "00");
  EXPECT_EQ(byte_at(path, 0x315), "40");
  EXPECT_EQ(byte_at(path, 0x316), "00");
  EXPECT_EQ(byte_at(path, 0x317), "03");
  EXPECT_EQ(byte_at(path, 0x318), "5A");
  EXPECT_EQ(byte_at(path, 0x319), "EE");

  // The device's byte comes from offset 0x318: verifying the empty buffer stops at address 0.
  const std::string screen = run("v ");
  EXPECT_EQ(screen.substr(0, 62), "Verify error occurred           ADDR:  0000   ROM: 5A  RAM: 00");
  EXPECT_EQ(byte_at(path, 0x317), "02") << "stopped between the bytes, outputs off";

  // An unknown key beeps: the speaker's ports show the tone switched on and off.
  run("z");
  EXPECT_EQ(byte_at(path, 0x43), "B6");
  EXPECT_EQ(byte_at(path, 0x42), "02");
  EXPECT_EQ(byte_at(path, 0x61), "FC");
}

TEST_F(DevPortFile, ACardThatCannotBeHadEndsTheRunBeforeAnythingIsWritten) {
  write_file(dir.file("keys"), "");
  const BinaryRun run =
      run_binary("--card devport=missing --keys keys --screen screen --trace trace", dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "eprom: cannot open missing for the card: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("screen")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("trace")));
}

// Whatever the card, root goes before any file is opened. The simulated card's socket file is
// readable, and of the right size, only once root has gone: opened as root it would be refused.
TEST(CardStart, TheSimulatedCardGivesUpRootBeforeItOpensItsSocket) {
  ScratchDir dir;
  const std::string socket = dir.file("socket.bin");
  write_file(socket, "not a 2764");
  Log log;
  FakeIdCalls ids(log);
  through_sudo(ids);
  ids.on_drop = [&] { write_file(socket, std::string(0x2000, '\x5A')); };
  Options options;
  options.socket = socket;
  PortBus bus;
  VirtualClock clock;
  auto card = make_card(options, bus, clock, ids);
  EXPECT_THAT(log,
              ElementsAre("setgroups 1000", "setresgid 1000 1000 1000", "setresuid 1000 1000 1000",
                          "clear capabilities", "setresuid -1 0 -1", "setresgid -1 0 -1"));
}

TEST(CardStart, RootItselfStaysRootOnTheSimulatedCard) {
  Log log;
  FakeIdCalls ids(log);
  ids.current = FakeIdCalls::all(0, 0);
  PortBus bus;
  VirtualClock clock;
  auto card = make_card(Options{}, bus, clock, ids);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(ids.ids().euid, 0u);
}

// A printer command runs in a copy of the program: it must give up the grant (inherited across
// fork, kept across exec) before the command runs, and hold no descriptor of the port file.
TEST(CardStart, APrinterCommandRunsWithoutThePortGrant) {
  ScratchDir dir;
  const std::string report = dir.file("report");
  Log log;
  FakeIdCalls ids(log);
  through_sudo(ids);
  auto fake = std::make_unique<FakeIoPorts>(log);
  // The child's revokes are appended to the report; then the command appends its own line.
  fake->revoke_report_fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fake->revoke_report_fd, 0);
  const int report_fd = fake->revoke_report_fd;
  PortBus bus;
  auto card = bind_port_card(card_options(CardKind::kPorts), bus, std::move(fake), ids);
  log.clear();
  {
    const PrinterAsked asked{.target = "|cat >/dev/null; echo command ran >> '" + report + "'",
                             .on_script = true};
    auto printer = make_printer(asked, [&card] { card->release_in_child(); });
    for (const char ch : std::string("0000\r\n")) printer->print_char(static_cast<uint8_t>(ch));
    printer->key_wait();
  }
  ::close(report_fd);
  EXPECT_EQ(read_file(report), "revoke 314 5\nrevoke 042 2\nrevoke 061 1\ncommand ran\n");
  EXPECT_THAT(log, IsEmpty()) << "the program itself keeps its grant";
}

TEST_F(DevPortFile, APrinterCommandHoldsNoDescriptorOfThePortFile) {
  auto card = bind_port_card(card_options(CardKind::kDevPort, path), bus, nullptr, ids, path);
  const std::string fds = dir.file("fds");
  const PrinterAsked asked{
      .target = "|cat >/dev/null; for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + fds + "'",
      .on_script = true};
  auto printer = make_printer(asked, [&card] { card->release_in_child(); });
  for (const char ch : std::string("0000\r\n")) printer->print_char(static_cast<uint8_t>(ch));
  printer->key_wait();
  const std::string seen = read_file(fds);
  EXPECT_NE(seen.find("pipe:"), std::string::npos) << "the command's input: " << seen;
  EXPECT_EQ(seen.find(path), std::string::npos) << seen;
}

}  // namespace
}  // namespace eprom::testing
