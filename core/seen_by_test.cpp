#include "core/seen_by.h"

#include <gtest/gtest.h>

namespace {

FidoAddress A(const char* text) { return *ReadAddress(text); }

TEST(SeenBySet, ReadsEntriesAsTheyAreWritten) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<const char*> in, out;
  } cases[] = {
      {{" 2:250/100"}, {"2:250/100"}, {"2:250/10", "2:250/100.1"}},
      {{" 2:250/100 101 102.4"}, {"2:250/100", "2:250/101", "2:250/102.4"}, {"2:250/102"}},
      {{" 2:250/100", " 251/7", " 8"}, {"2:251/7", "2:251/8"}, {"2:250/8"}},
      {{" 1:100/5.3,1:100/6@fidonet"}, {"1:100/5.3", "1:100/6"}, {"1:100/5"}},
      {{" 300/1"}, {"3:300/1"}, {}},  // before any zone: the node's own
      {{" garbage 2:x/1 0:1/1 2:250/1x"}, {}, {"2:250/1", "2:1/1"}},
      {{"\t2:250/100\t2:250/200 "}, {"2:250/100", "2:250/200"}, {}},
      // A full-width entry may end in a cut address: its last token is not taken.
      {{std::string(33, ' ') + "2:250/1 2:250/100"}, {"2:250/1"}, {"2:250/100"}},
      {{std::string(32, ' ') + "2:250/1 2:250/100"}, {"2:250/1", "2:250/100"}, {}},
  };
  for (const Case& c : cases) {
    SeenBySet seen(c.entries, 50, 3);
    for (const char* a : c.in) EXPECT_TRUE(seen.Contains(A(a))) << c.entries[0] << " / " << a;
    for (const char* a : c.out) EXPECT_FALSE(seen.Contains(A(a))) << c.entries[0] << " / " << a;
  }
}

TEST(SeenBySet, TakesTenThousandEntries) {
  std::vector<std::string> entries;
  for (int i = 0; i < 10000; ++i)
    entries.push_back(" 2:" + std::to_string(i % 500) + "/" + std::to_string(i / 500));
  SeenBySet seen(entries, 50, 2);
  EXPECT_EQ(seen.size(), 10000u);
  EXPECT_TRUE(seen.Contains(A("2:499/19")));
  seen.Add(A("2:250/1"));
  EXPECT_TRUE(seen.Contains(A("2:250/1")));
}

}  // namespace
