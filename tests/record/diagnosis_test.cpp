// Which evidence names a line: a verify's reads, fed to the decoder as the card gives them, for
// parts and buffers built to hold just enough evidence, or not quite enough.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/ports.h"
#include "record/job_record.h"
#include "record/record_decoder.h"

namespace eprom::testing {
namespace {

constexpr uint32_t k27256 = 0x8000;

// A verify of `part` against `buffer` from address 0 to the end, as the pass reads it.
JobRecord verify(const std::vector<uint8_t>& part, const std::vector<uint8_t>& buffer) {
  RecordDecoder decoder;
  OperationContext context;
  context.operation = Operation::kVerify;
  context.part_size = static_cast<uint32_t>(part.size());
  context.pin27_is_a14 = true;
  context.range = static_cast<uint32_t>(buffer.size());
  context.buffer = buffer;
  decoder.begin(context);
  decoder.port_out(CONTROL_PORT, kControlRead);
  for (uint32_t a = 0; a < part.size(); ++a) {
    decoder.port_out(ADDR_LO_PORT, static_cast<uint8_t>(a));
    decoder.port_out(ADDR_HI_PORT, static_cast<uint8_t>(a >> 8));
    decoder.port_in(DATA_IN_PORT, part[a]);
  }
  return decoder.end(context.range);
}

// "kind", "kind LINE" or "kind LINE@LEVEL" for each diagnosis.
std::vector<std::string> named(const JobRecord& r) {
  std::vector<std::string> out;
  for (const Diagnosis& d : r.diagnoses) {
    std::string text(diagnosis_name(d.kind));
    if (!d.line.empty()) text += " " + d.line;
    if (d.held_at) text += "@" + std::to_string(*d.held_at);
    out.push_back(text);
  }
  return out;
}

std::vector<uint8_t> erased() { return std::vector<uint8_t>(k27256, 0xFF); }

// A full image of code-like bytes: no two neighbours across any line agree everywhere.
std::vector<uint8_t> full_image() {
  std::vector<uint8_t> image(k27256);
  for (uint32_t a = 0; a < k27256; ++a) image[a] = static_cast<uint8_t>(a * 7 + (a >> 8) * 13 + 1);
  return image;
}

// The part as the buffer reads with address line `bit` held at `level`.
std::vector<uint8_t> through_address_line(const std::vector<uint8_t>& buffer, int bit, int level) {
  std::vector<uint8_t> part(buffer.size());
  const uint32_t mask = 1u << bit;
  for (uint32_t a = 0; a < part.size(); ++a) part[a] = buffer[level != 0 ? a | mask : a & ~mask];
  return part;
}

std::vector<uint8_t> with(std::vector<uint8_t> bytes,
                          std::initializer_list<std::pair<uint32_t, uint8_t>> cells) {
  for (const auto& [address, value] : cells) bytes[address] = value;
  return bytes;
}

TEST(Diagnosis, ALineIsNamedOnlyOnEvidenceThatTellsItFromTheOthersAndFromAPlainMismatch) {
  struct Case {
    const char* name;
    std::vector<uint8_t> part, buffer;
    std::vector<std::string> diagnoses;
  };
  const std::vector<uint8_t> image = full_image();
  std::vector<uint8_t> d3_at_0 = image, weak_d3 = image;
  for (uint8_t& b : d3_at_0) b &= 0xF7;
  for (uint32_t a = 0x0100, weak = 0; weak < 3; a = (a + 0x2345) % k27256)
    if ((image[a] & 0x08) == 0) {
      weak_d3[a] |= 0x08;
      ++weak;
    }
  const std::vector<uint8_t> one_pair = with(erased(), {{4, 0x3C}, {5, 0x7E}});
  const std::vector<uint8_t> two_pairs = with(one_pair, {{16, 0x11}, {17, 0x22}});

  const Case cases[] = {
      // One cell of a sparse image: every line held at 0 reads an erased byte there.
      {"one cell of a sparse image, the part erased",
       erased(),
       with(erased(), {{0x7FFF, 0x00}}),
       {"blank"}},
      // Only A0 agrees, but with an erased byte: a cell never programmed reads so too.
      {"the one line that agrees reads erased bytes",
       erased(),
       with(erased(), {{1, 0x00}}),
       {"blank"}},
      {"a full image through A3 held at 0",
       through_address_line(image, 3, 0),
       image,
       {"address-line A3@0"}},
      {"a full image through A14 held at 1",
       through_address_line(image, 14, 1),
       image,
       {"address-line A14@1"}},
      {"one cell agrees with A0 held at 0",
       with(one_pair, {{5, 0x3C}}),
       one_pair,
       {"needs-erasing"}},
      {"two cells agree with A0 held at 0",
       with(two_pairs, {{5, 0x3C}, {17, 0x11}}),
       two_pairs,
       {"address-line A0@0"}},
      // Both A0 and A1 held at 0 read 0x34 at 3 and 0x78 at 0x13: nothing tells them apart.
      {"two lines read the same",
       with(erased(), {{0, 0x34},
                       {1, 0x34},
                       {2, 0x34},
                       {3, 0x34},
                       {16, 0x78},
                       {17, 0x78},
                       {18, 0x78},
                       {19, 0x78}}),
       with(erased(), {{0, 0x34},
                       {1, 0x34},
                       {2, 0x34},
                       {3, 0x56},
                       {16, 0x78},
                       {17, 0x78},
                       {18, 0x78},
                       {19, 0x9A}}),
       {"needs-erasing"}},
      {"a full image with D3 held at 0", d3_at_0, image, {"data-line D3@0"}},
      {"one cell differs in D3 alone", with(image, {{0x1234, image[0x1234] ^ 0x08}}), image, {}},
      // Three weak cells, while the other cells give D3 at both levels: no line is held.
      {"a few cells differ in D3, the line moves elsewhere", weak_d3, image, {}},
      {"an erased part, a sparse image differing in D3 alone",
       erased(),
       with(erased(), {{0x10, 0xF7}, {0x20, 0xF7}}),
       {"blank"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JobRecord r = verify(c.part, c.buffer);
    ASSERT_EQ(r.outcome, Outcome::kMismatch);
    EXPECT_EQ(named(r), c.diagnoses);
  }
}

}  // namespace
}  // namespace eprom::testing
