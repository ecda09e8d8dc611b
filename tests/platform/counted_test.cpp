// Counts and their words.

#include "platform/counted.h"

#include <gtest/gtest.h>

namespace eprom::testing {
namespace {

// Zero takes the plural, 11 shows that a last digit of 1 does not make a singular, and UINT64_MAX
// must print all its digits unsigned.
TEST(Counted, TheNounAndItsVerbAgreeWithTheCount) {
  const struct {
    uint64_t n;
    const char* one;
    const char* many;  // empty: the noun takes an "s"
    const char* text;
  } cases[] = {
      {0, "byte", "", "0 bytes"},
      {1, "byte", "", "1 byte"},
      {2, "byte", "", "2 bytes"},
      {65536, "byte", "", "65536 bytes"},
      {1, "cell needs", "cells need", "1 cell needs"},
      {3, "cell needs", "cells need", "3 cells need"},
      {1, "cell differs", "cells differ", "1 cell differs"},
      {0, "cell differs", "cells differ", "0 cells differ"},
      {11, "data byte", "", "11 data bytes"},
      {UINT64_MAX, "run", "", "18446744073709551615 runs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty `many` selects the two-argument call, so both forms are covered: "byte" gets its
    // plural from counted(), "cells need" is handed over whole.
    EXPECT_EQ(*c.many == '\0' ? counted(c.n, c.one) : counted(c.n, c.one, c.many), c.text);
  }
}

}  // namespace
}  // namespace eprom::testing
