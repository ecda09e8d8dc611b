// The image's count and span of given cells, which it keeps as cells are given rather than
// searching its presence map, against a search of that map after every step.

#include "images/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/image_formats.h"

namespace eprom::testing {
namespace {

struct Step {
  bool run;  // give() a run of cells, or set() one
  uint32_t at;
  uint32_t n;
};

struct Searched {
  uint32_t cells = 0;
  uint32_t first = 0;
  uint32_t end = 0;
  bool whole_from_zero = true;
};

Searched search(const Image& image) {
  Searched s;
  bool seen = false;
  for (uint32_t a = 0; a < image.present.size(); ++a) {
    if (image.present[a] == 0) continue;
    ++s.cells;
    if (!seen) s.first = a;
    seen = true;
    s.end = a + 1;
  }
  s.whole_from_zero = s.cells == s.end;
  return s;
}

TEST(Image, KeepsTheCountAndSpanOfGivenCellsAsTheyAreGiven) {
  const struct {
    std::string name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing given", {}},
      {"one cell at 0", {{false, 0, 1}}},
      {"one cell at the last address", {{false, 255, 1}}},
      {"the same cell twice", {{false, 7, 1}, {false, 7, 1}}},
      {"a run from 0, then one past it", {{true, 0, 20}, {false, 20, 1}}},
      {"a run of none", {{true, 10, 0}}},
      {"runs out of order, with a gap", {{true, 100, 9}, {true, 3, 17}}},
      {"a run over cells already given, longer than a word",
       {{true, 10, 5}, {false, 30, 1}, {true, 8, 40}}},
      {"a run inside one given before", {{true, 0, 64}, {true, 13, 11}}},
      {"the whole map", {{true, 0, 256}, {false, 128, 1}}},
      {"a gap filled in at the end", {{true, 0, 8}, {true, 12, 4}, {true, 8, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image(256);
    for (const Step& step : c.steps) {
      if (step.run) {
        for (uint32_t i = 0; i < step.n; ++i) image.bytes[step.at + i] = 0x5A;
        image.give(step.at, step.n);
      } else {
        image.set(step.at, 0x5A);
      }
      const Searched want = search(image);
      EXPECT_EQ(image.cells(), want.cells);
      EXPECT_EQ(image.first(), want.first);
      EXPECT_EQ(image.end(), want.end);
      EXPECT_EQ(image.whole_from_zero(), want.whole_from_zero);
    }
    EXPECT_EQ(image.cells(), search(image).cells);
  }
}

TEST(Image, ASecondValueNamesTheLatestLineThatGaveTheCell) {
  // Line 2 gives 0x11 again with the same value; line 3 disagrees with it.
  const std::string text =
      ":020010000102EB\n"
      ":0100110002EC\n"
      ":0100110009E5\n"
      ":00000001FF\n";
  ImageReadRules rules;
  rules.capacity = 0x100;
  rules.part_name = "part";
  try {
    parse_image(text, "f.hex", rules);
    ADD_FAILURE() << "taken";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "f.hex:3: a second value for 0x0011 (line 2 gave another)");
  }
}

}  // namespace
}  // namespace eprom::testing
