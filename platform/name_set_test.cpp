#include "platform/name_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(NameSet, KeepsEachSpellingOnceAndFindsThemAllWithoutRegardToCase) {
  dos::NameSet names;
  names.insert("game.zip");
  names.insert("GAME.ZIP");
  names.insert("GAME.ZIP");
  names.insert("other.tic");
  EXPECT_EQ(names.size(), 3u);
  EXPECT_TRUE(names.contains("GAME.ZIP"));
  EXPECT_FALSE(names.contains("Game.Zip"));
  EXPECT_TRUE(names.contains("game.zip"));
  EXPECT_EQ(names.SmallestSpelling("Game.Zip"), "GAME.ZIP");
  EXPECT_EQ(names.SmallestSpelling("none.zip"), "");

  EXPECT_TRUE(names.erase("GAME.ZIP"));
  EXPECT_EQ(names.SmallestSpelling("Game.Zip"), "game.zip");
  names.insert("GAME.ZIP");
  EXPECT_TRUE(names.erase("game.zip"));
  EXPECT_FALSE(names.erase("game.zip"));
  EXPECT_EQ(names.SmallestSpelling("game.zip"), "GAME.ZIP");
  EXPECT_EQ(names.size(), 2u);
}

// A hub's outbound: names come by the thousand and most go again; the set
// answers as a plain set of strings would through its growth and the
// clean-ups of what was taken away.
TEST(NameSet, AnswersAsAPlainSetThroughGrowthAndRemovals) {
  dos::NameSet names;
  std::set<std::string> plain;
  for (int i = 0; i < 20000; ++i) {
    std::string name = "TI" + std::to_string(100000 + i) + (i % 3 ? ".TIC" : ".tic");
    names.insert(name);
    plain.insert(name);
    if (i % 4 != 0) {
      std::string gone = "TI" + std::to_string(100000 + i / 2) + (i / 2 % 3 ? ".TIC" : ".tic");
      EXPECT_EQ(names.erase(gone), plain.erase(gone) == 1) << gone;
    }
  }
  EXPECT_EQ(names.size(), plain.size());
  std::vector<std::string> all = names.All();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, std::vector<std::string>(plain.begin(), plain.end()));
  for (const std::string& name : plain) ASSERT_TRUE(names.contains(name)) << name;
  EXPECT_FALSE(names.contains("TI100001.tic"));

  names.clear();
  EXPECT_EQ(names.size(), 0u);
  EXPECT_TRUE(names.All().empty());
  names.insert("A");
  EXPECT_TRUE(names.contains("A"));
}

}  // namespace
