/*
 * Exercises Result as the carrier of either a value or a reason for failure. A small parser
 * returns both kinds through implicit conversion, and the tests then cover access to a missing
 * value, text values, move-only values and void.
 */
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace eprom {
namespace {

Result<int> parsed(const std::string& text) {
  // Empty text needs its own check, since the search finds no bad character in it and std::stoi
  // would throw. The search also refuses "4x", which std::stoi would read as 4.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return Failure{"not a number: \"" + text + "\""};
  return std::stoi(text);
}

TEST(Result, CarriesTheValueOrTheReason) {
  struct Case {
    std::string text;
    bool ok;
    int value;
    std::string error;
  };
  for (const Case& c :
       {Case{"42", true, 42, ""}, Case{"0", true, 0, ""},
        Case{"4x", false, 0, "not a number: \"4x\""}, Case{"", false, 0, "not a number: \"\""}}) {
    SCOPED_TRACE(c.text);
    const Result<int> r = parsed(c.text);
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(static_cast<bool>(r), c.ok);
    EXPECT_EQ(r.error(), c.error);
    // parsed() refuses a minus sign, so -1 can only be the fallback.
    EXPECT_EQ(r.value_or(-1), c.ok ? c.value : -1);
    if (c.ok) {
      EXPECT_EQ(r.value(), c.value);
    }
  }
}

TEST(Result, AFailedStepHasNoValueToTake) {
  const Result<int> r = parsed("x");
  EXPECT_THROW((void)r.value(), std::bad_variant_access);
}

// A text value and a reason are both strings: which one it is must not be mixed up.
TEST(Result, ATextValueIsNoFailure) {
  // Both sides hold the same text, so only the type converted from can decide between them.
  const Result<std::string> value = std::string("cannot");
  const Result<std::string> failed = Failure{"cannot"};
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "cannot");
  EXPECT_TRUE(value.error().empty());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "cannot");
}

TEST(Result, MovesAValueThatCannotBeCopied) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r.ok());
  // value() is called on an rvalue so that the pointer can be moved out.
  const std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 7);
}

TEST(Result, VoidIsDoneOrFailed) {
  const Result<void> done;
  const Result<void> failed = Failure{"disk full"};
  // A reason left empty by mistake still fails.
  const Result<void> unexplained = Failure{};
  EXPECT_TRUE(done.ok());
  EXPECT_TRUE(done.error().empty());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "disk full");
  // done and unexplained both have no reason to show, so success has to be read from ok(), not
  // from an empty error().
  EXPECT_FALSE(unexplained.ok());
}

}  // namespace
}  // namespace eprom
