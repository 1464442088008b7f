#include "netmail/message_numbers.h"

#include <gtest/gtest.h>

namespace {

// The highest number follows adds and removes in any order, and the next
// new number stays above it and above the high-water mark.
TEST(NumberSet, TheHighestFollowsEveryChange) {
  NumberSet s;
  EXPECT_EQ(s.Highest(), 0);
  EXPECT_EQ(s.NextNew(), 2);
  struct Step {
    bool add;
    int32_t n;
    int32_t highest;
  } steps[] = {
      {true, 5, 5},  {true, 9, 9},  {true, 7, 9},         {false, 3, 9},
      {false, 9, 7}, {false, 7, 5}, {true, 31999, 31999}, {false, 31999, 5},
      {false, 5, 0}, {true, 1, 1},  {true, -4, 1},        {true, 40000, 1},
  };
  for (const Step& step : steps) {
    if (step.add)
      s.Add(step.n);
    else
      s.Remove(step.n);
    EXPECT_EQ(s.Highest(), step.highest) << (step.add ? "add " : "remove ") << step.n;
  }
  s.SetHighWater(12);
  EXPECT_EQ(s.NextNew(), 13);
  s.Clear();
  EXPECT_EQ(s.Highest(), 0);
  EXPECT_EQ(s.HighWater(), 0);
}

}  // namespace
