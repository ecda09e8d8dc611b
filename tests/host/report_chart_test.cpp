// The report's chart: what its bars show where, its letters, and its PNG.

#include "host/report/report_chart.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

constexpr Rgb kWhite{0xff, 0xff, 0xff};

LogReport sample() {
  LogReport r;
  r.pulses[1] = 1000;
  r.pulses[3] = 10;
  r.all = {2, 1, 0, 1};
  r.run_count = 2;
  r.cells = {{0x1000, 1, 0, 3}, {0x4000, 2, 1, 15}};
  r.stretches = {{0x1000, 0x1000, 1, 0, 3}, {0x4000, 0x4000, 2, 1, 15}, {0x5000, 0x5FFF, 1, 0, 2}};
  r.unstable = {{0x7000, 1, 0x08, {0x3C, 0x34}}};
  r.span = 0x8000;
  return r;
}

// How far a bar of `colour` reaches up the column from the plot's bottom; 0 for none.
int bar_height(const Canvas& c, int x, const ChartBox& box, Rgb colour) {
  int height = 0;
  while (box.bottom - 1 - height >= box.top && c.at(x, box.bottom - 1 - height) == colour) ++height;
  return height;
}

int middle(std::pair<int, int> range) { return (range.first + range.second) / 2; }

TEST(ReportChart, TheHistogramHasABarForEachPulseCountInItsColour) {
  LogReport r = sample();
  const ChartGeometry g = chart_geometry(r);
  const Canvas c = draw_report_chart(r);
  const Rgb one = cell_colour(static_cast<CellState>(1)),
            three = cell_colour(static_cast<CellState>(3));
  const int tall = bar_height(c, middle(g.pulse_slot(1)), g.pulses, one);
  const int short_bar = bar_height(c, middle(g.pulse_slot(3)), g.pulses, three);
  // On the logarithmic scale 1000 bytes stand three times as high as 10 stand once.
  EXPECT_GT(short_bar, 10);
  EXPECT_NEAR(tall, 3 * short_bar, 2);
  EXPECT_EQ(c.at(middle(g.pulse_slot(2)), g.pulses.bottom - 1), kWhite);
  const Rgb red = cell_colour(CellState::kFailed);
  EXPECT_EQ(bar_height(c, middle(g.pulse_slot(16)), g.pulses, red), 0);
  r.given_up = 1;
  EXPECT_GT(bar_height(draw_report_chart(r), middle(g.pulse_slot(16)), g.pulses, red), 0)
      << "a single byte given up still shows";
}

TEST(ReportChart, CellsStandAtTheirAddressesAsHighAsTheirParts) {
  const LogReport r = sample();
  const ChartGeometry g = chart_geometry(r);
  const Canvas c = draw_report_chart(r);
  ASSERT_EQ(g.span, 0x8000u);
  const Rgb hard{0x56, 0xb4, 0xe9}, unstable{0xcc, 0x79, 0xa7};
  const Rgb failed = cell_colour(CellState::kFailed);
  const int part = (g.addresses.bottom - g.addresses.top) / 2;  // the scale runs to 2 parts
  const int at_4000 = middle(g.address_bar(0x4000, 0x4000));
  // The bar is half way along, failed in one part of the two it was hard in.
  EXPECT_NEAR(at_4000, (g.addresses.left + g.addresses.right) / 2, 5);
  EXPECT_NEAR(bar_height(c, at_4000, g.addresses, failed), part, 1);
  EXPECT_EQ(c.at(at_4000, g.addresses.bottom - part - 2), hard);
  EXPECT_EQ(bar_height(c, middle(g.address_bar(0x1000, 0x1000)), g.addresses, failed), 0);
  EXPECT_EQ(c.at(middle(g.address_bar(0x1000, 0x1000)), g.addresses.bottom - 1), hard);
  EXPECT_EQ(c.at(middle(g.address_bar(0x2000, 0x2000)), g.addresses.bottom - 1), kWhite);
  EXPECT_EQ(c.at(middle(g.address_bar(0x7000, 0x7000)), g.unstable.top + 2), unstable);
  EXPECT_EQ(c.at(middle(g.address_bar(0x4000, 0x4000)), g.unstable.top + 2), kWhite);
  // A stretch covers its addresses, an eighth of the plot for 0x1000 of 0x8000 cells.
  const auto [from, to] = g.address_bar(0x5000, 0x5FFF);
  EXPECT_NEAR(to - from, (g.addresses.right - g.addresses.left) / 8, 1);
  for (const int x : {from, (from + to) / 2, to - 1})
    EXPECT_EQ(c.at(x, g.addresses.bottom - 1), hard) << x;
  EXPECT_EQ(c.at(from - 1, g.addresses.bottom - 1), kWhite);
  EXPECT_EQ(c.at(to, g.addresses.bottom - 1), kWhite);
  // A cell past the part's span (a record naming a larger part than the rest) stays inside.
  EXPECT_LE(g.address_bar(0xFFFF, 0xFFFF).second, g.addresses.right);
  EXPECT_EQ(g.address_bar(0xFFFF, 0xFFFF).second - g.address_bar(0xFFFF, 0xFFFF).first, 2);
}

// The heading counts the runs the report told, which a streamed report does not keep.
TEST(ReportChart, TheHeadingCountsThePartsAndRuns) {
  LogReport r = sample();
  ASSERT_TRUE(r.runs.empty());
  const Canvas c = draw_report_chart(r);
  Canvas expected(c.width(), 80, kWhite);
  expected.text(20, 50, "2 parts in 2 runs: 1 good, 0 refused, 1 failed; yield 50.0%",
                Rgb{0x22, 0x22, 0x22}, 2);
  int differing = 0;
  for (int y = 48; y < 70; ++y)
    for (int x = 0; x < c.width(); ++x)
      if (!(c.at(x, y) == expected.at(x, y))) ++differing;
  EXPECT_EQ(differing, 0);
}

// The count above a bar, rounded to the nearest in its unit, and the next unit where the
// rounding reaches it.
TEST(ReportChart, ACountAboveABarIsRoundedToTheNearest) {
  const struct {
    uint64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},     {1000, "1k"},        {1049, "1.0k"},  {8249, "8.2k"},
      {8250, "8.3k"},    {9949, "9.9k"},   {9950, "10k"},       {23499, "23k"},  {23808, "24k"},
      {156999, "157k"},  {999499, "999k"}, {999500, "1.0M"},    {1000000, "1M"}, {1240000, "1.2M"},
      {1250000, "1.3M"}, {9950000, "10M"}, {509276928, "509M"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact_count(c.n), c.text) << c.n;
}

TEST(ReportChart, TheLettersAreTheFontsAtTheirScale) {
  Canvas c(40, 30, kWhite);
  const Rgb ink{0, 0, 0};
  c.text(2, 3, "T", ink, 2);  // the top bar of the T, 5 font pixels wide
  for (int x = 2; x < 12; ++x) EXPECT_EQ(c.at(x, 3), ink) << x;
  EXPECT_EQ(c.at(12, 3), kWhite);
  EXPECT_EQ(c.at(6, 16), ink) << "the stem";
  EXPECT_EQ(c.at(2, 16), kWhite);
  c.text_up(20, 28, "T", ink, 1);  // turned: the top bar stands at the left, upright
  for (int y = 23; y < 28; ++y) EXPECT_EQ(c.at(20, y), ink) << y;
  EXPECT_EQ(Canvas::text_width("ab", 2), 22);
}

TEST(ReportChart, ThePngHoldsThePictureAndGoesThroughTheSafeReplace) {
  const Canvas c = draw_report_chart(sample());
  const Result<std::vector<uint8_t>> made = c.png();
  ASSERT_TRUE(made.ok()) << made.error();
  const std::vector<uint8_t>& png = made.value();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
  ASSERT_EQ(static_cast<int>(image.width), c.width());
  ASSERT_EQ(static_cast<int>(image.height), c.height());
  int differing = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
      if (c.at(x, y) != Rgb{pixels[i], pixels[i + 1], pixels[i + 2]}) ++differing;
    }
  EXPECT_EQ(differing, 0);

  ScratchDir dir;
  const Result<void> written = write_report_chart(dir.file("chart.png"), sample());
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(read_file(dir.file("chart.png")), std::string(png.begin(), png.end()));
  const Result<void> refused = write_report_chart(dir.file("no/such/dir/chart.png"), sample());
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "No such file or directory");
}

}  // namespace
}  // namespace eprom::testing
