// Page ranges as lp's page-ranges takes them: which pages are in, and what is refused.
#include "page_ranges.h"

#include <gtest/gtest.h>

namespace kx::pipeline {
namespace {

// Each case lists pages that must be contained and pages that must not. For closed ranges,
// After(n) must be false at lastNeeded - 1 and true at lastNeeded. For example, "7,2-3" gives
// After(6) false and After(7) true. An open end such as 8- keeps After false even at 4000000000.
TEST(PageRanges, SelectsThePagesOfEveryRange) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> in;
    std::vector<std::uint32_t> out;
    std::uint32_t lastNeeded;  // 0: ranges without an end
  } cases[] = {
      {"1", {1}, {2}, 1},
      {"1-3,5,8-", {1, 2, 3, 5, 8, 9, 4000000000u}, {4, 6, 7}, 0},
      {"7,2-3", {2, 3, 7}, {1, 4, 6, 8}, 7},   // in any order
      {"2-4,3-6,6", {2, 4, 5, 6}, {1, 7}, 6},  // overlapping
      {"4-4,5-5", {4, 5}, {3, 6}, 5},          // adjacent
      {"999999999", {999999999}, {999999998, 1000000000}, 999999999},
  };
  // The last case accepts 999999999, while the next test refuses 1000000000, so 999999999 is the
  // highest page number accepted.
  for (const Case& c : cases) {
    std::string error;
    const PageRanges ranges = PageRanges::Parse(c.text, error);
    ASSERT_EQ(error, "") << c.text;
    for (const std::uint32_t page : c.in)
      EXPECT_TRUE(ranges.Contains(page)) << c.text << " " << page;
    for (const std::uint32_t page : c.out)
      EXPECT_FALSE(ranges.Contains(page)) << c.text << " " << page;
    if (c.lastNeeded) {
      EXPECT_FALSE(ranges.After(c.lastNeeded - 1)) << c.text;
      EXPECT_TRUE(ranges.After(c.lastNeeded)) << c.text;
    } else {
      EXPECT_FALSE(ranges.After(4000000000u)) << c.text;
    }
  }
}

// Each refusal leaves the ranges empty and sets one message that quotes the offending piece,
// followed by a fixed hint. Pieces are split at commas, so "1,,2" and "1," fail on an empty piece.
// Neither a leading space nor a plus sign is accepted, and a number of any length past the limit
// is refused the same way.
TEST(PageRanges, RefusesWhatIsNoRangeWithOneLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "'' is not a page range"},
      {"0", "'0' is not a page number from 1"},
      {"a", "'a' is not a page number from 1"},
      {"1,,2", "'' is not a page number from 1"},
      {"1,", "'' is not a page number from 1"},
      {" 1", "' 1' is not a page number from 1"},
      {"+1", "'+1' is not a page number from 1"},
      {"-3", "'-3' does not start with a page number from 1"},
      {"5-3", "'5-3' runs backwards"},
      {"1-2-3", "'1-2-3' does not end with a page number from 1"},
      {"1-x", "'1-x' does not end with a page number from 1"},
      {"1000000000", "'1000000000' is not a page number from 1"},
      {"99999999999999999999", "'99999999999999999999' is not a page number from 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(PageRanges::Parse(c.text, error).Empty()) << c.text;
    EXPECT_EQ(error, std::string(c.error) + " (say e.g. 1-3,5,8-)") << c.text;
  }
}

}  // namespace
}  // namespace kx::pipeline
