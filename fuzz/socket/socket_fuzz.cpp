// The simulated card's image files: the socket file (--socket), read at start and written
// back when a cell has changed, and the fixture's file (--fixture), written after a transfer.
// The input picks the part and a socket file of any length and contents (or none, or a
// directory in its place). A file of the part's length is the part, cell for cell; a missing
// one is made erased; anything else is refused in one line and left as it was. A programmed
// cell reaches the socket file, and the bytes strobed into the fixture reach its file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "device/ports.h"
#include "host/ground/start_error.h"
#include "host/sim_card/sim_card_binding.h"

namespace {

using namespace eprom;

constexpr std::array<const char*, 7> kTypes = {"2764",  "2764A",  "27128", "27128A",
                                               "27256", "27256A", "27512"};
constexpr std::array<uint32_t, 7> kSizes = {0x2000, 0x2000, 0x4000, 0x4000,
                                            0x8000, 0x8000, 0x10000};

std::string g_scratch;

std::vector<uint8_t> file_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fuzz::fail("an image file went missing", path);
  std::vector<uint8_t> data;
  uint8_t chunk[8192];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    data.insert(data.end(), chunk, chunk + n);
  ::close(fd);
  return data;
}

void write_file(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fuzz::fail("cannot write the scratch socket file");
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

uint8_t read_cell(PortBus& bus, uint32_t address) {
  bus.out(ADDR_LO_PORT, static_cast<uint8_t>(address));
  bus.out(ADDR_HI_PORT, static_cast<uint8_t>(address >> 8));
  bus.out(CONTROL_PORT, kControlRead);
  const uint8_t value = bus.in(DATA_IN_PORT);
  bus.out(CONTROL_PORT, kControlIdle);
  return value;
}

// Cell 0 to 0x00 with a pulse far longer than any cell needs by default.
void program_cell_zero(PortBus& bus, Clock& clock) {
  bus.out(ADDR_LO_PORT, 0);
  bus.out(ADDR_HI_PORT, 0);
  bus.out(DATA_OUT_PORT, 0x00);
  bus.out(CONTROL_PORT, kControlProgramIdle);
  bus.out(CONTROL_PORT, kControlProgramPulse);
  clock.wait(0x5100);
  bus.out(CONTROL_PORT, kControlProgramIdle);
  bus.out(CONTROL_PORT, kControlIdle);
}

void strobe_into_fixture(PortBus& bus, uint16_t address, uint8_t value) {
  const auto high = static_cast<uint8_t>((address >> 8) & 0x07);
  bus.out(DATA_OUT_PORT, value);
  bus.out(ADDR_LO_PORT, static_cast<uint8_t>(address));
  bus.out(ADDR_HI_PORT, high);
  bus.out(ADDR_HI_PORT, static_cast<uint8_t>(high | kFixtureStrobeBit));
}

}  // namespace

// A directory of its own for the files, on a memory file system where there is one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  tmpl += "/eprom-fuzz-socket-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  g_scratch = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_scratch, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // Most bytes give a 2764 or 2764A; the last few give each type.
  const uint8_t part = in.byte();
  const std::size_t type = part < 0xF0 ? part & 1u : (part & 0x0Fu) % kTypes.size();
  const uint32_t part_size = kSizes[type];
  const uint8_t shape = in.byte();
  const uint8_t amount = in.byte();
  const bool program = (shape & 0x80) != 0;
  const std::string pattern(in.rest());

  const std::string socket = g_scratch + "/socket.bin";
  const std::string fixture = g_scratch + "/fixture.bin";
  if (unlink(socket.c_str()) != 0) rmdir(socket.c_str());
  unlink(fixture.c_str());

  // The file: the part's length, a little more or less, a few bytes, none, or a directory.
  std::size_t length = part_size;
  switch ((shape & 0x7F) % 6) {
    case 0: break;
    case 1: length = part_size + 1 + amount; break;
    case 2: length = part_size - 1 - amount; break;
    case 3: length = amount; break;
    case 4: length = 0; break;
    case 5: length = static_cast<std::size_t>(-1); break;
  }
  std::vector<uint8_t> image;
  const bool missing = length == static_cast<std::size_t>(-1) && (amount & 1) == 0;
  const bool directory = length == static_cast<std::size_t>(-1) && (amount & 1) != 0;
  if (directory) {
    mkdir(socket.c_str(), 0700);
  } else if (!missing) {
    image.assign(length, 0xFF);
    for (std::size_t at = 0; !pattern.empty() && at < length; at += pattern.size())
      std::memcpy(image.data() + at, pattern.data(), std::min(pattern.size(), length - at));
    write_file(socket, image);
  }

  SimCardAsked options;
  options.chip = kTypes[type];
  options.socket = socket;
  options.fixture = fixture;
  VirtualClock clock;
  PortBus bus;
  std::unique_ptr<CardBinding> card;
  try {
    card = make_sim_card(options, bus, clock);
  } catch (const StartError& e) {
    if (!fuzz::one_line(e.what()))
      fuzz::fail("a refused socket's message is not one line", e.what());
    if (missing || (!directory && length == part_size))
      fuzz::fail("a good socket refused", e.what());
    if (!directory && file_bytes(socket) != image) fuzz::fail("a refused socket file was changed");
    return 0;
  }
  if (directory || (!missing && length != part_size)) fuzz::fail("a bad socket file accepted");
  if (missing) image.assign(part_size, 0xFF);
  if (file_bytes(socket) != image) fuzz::fail("the socket file changed at start");

  // The fixture first: A12 of the socket is the fixture's strobe, so reading cells strobes it.
  std::array<uint8_t, 0x800> strobed;
  strobed.fill(0xFF);
  for (std::size_t i = 0; i < pattern.size() && i < 64; ++i) {
    const auto address = static_cast<uint16_t>((i * 37 + amount) & 0x7FF);
    strobe_into_fixture(bus, address, static_cast<uint8_t>(pattern[i]));
    strobed[address] = static_cast<uint8_t>(pattern[i]);
  }
  bus.out(CONTROL_PORT, kControlFixture);
  const std::vector<uint8_t> fixture_file = file_bytes(fixture);
  if (fixture_file != std::vector<uint8_t>(strobed.begin(), strobed.end()))
    fuzz::fail("the fixture's file is not what was strobed into it");
  bus.out(CONTROL_PORT, kControlIdle);

  // The part holds the file, cell for cell: a few cells the input picks, and the last.
  for (uint32_t address : {0u, part_size - 1, static_cast<uint32_t>(amount) * 0x101u % part_size})
    if (read_cell(bus, address) != image[address]) fuzz::fail("a cell differs from the file");

  if (program) {
    program_cell_zero(bus, clock);
    image[0] = 0x00;
  }
  card.reset();
  if (file_bytes(socket) != image) fuzz::fail("the socket file is not the part after the run");
  return 0;
}
