#include "core/dupe_history.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/node_kit/temp_node.h"

namespace {

constexpr int64_t kDay = 86400;

// An import is known for `days` days after it, and forgotten from then on;
// only the same area, name and CRC count.
TEST(DupeHistory, AnImportIsKnownForItsWindowByAreaNameAndCrc) {
  TempDir tmp;
  const std::string name = tmp.Sub("DUPES.DB");
  const int64_t t0 = 1000 * kDay;
  {
    DupeHistory history;
    ASSERT_TRUE(history.Open(name, t0, 30));
    ASSERT_TRUE(history.Record({"FDNUTIL", "GAME.ZIP", 0x1A2B3C4D}, t0));
  }
  struct Case {
    DupeKey key;
    int64_t at;
    bool known;
  } cases[] = {
      {{"FDNUTIL", "GAME.ZIP", 0x1A2B3C4D}, t0, true},
      {{"FDNUTIL", "GAME.ZIP", 0x1A2B3C4D}, t0 + 30 * kDay - 1, true},
      {{"FDNUTIL", "GAME.ZIP", 0x1A2B3C4D}, t0 + 30 * kDay, false},
      {{"FDNUTIL", "GAME.ZIP", 0x1A2B3C4E}, t0, false},
      {{"FDNGAME", "GAME.ZIP", 0x1A2B3C4D}, t0, false},
      {{"FDNUTIL", "GAME.ARJ", 0x1A2B3C4D}, t0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.area + " " + c.key.file + " " + std::to_string(c.at - t0));
    DupeHistory history;
    ASSERT_TRUE(history.Open(name, t0, 30));  // opened at t0: nothing pruned yet
    Result<std::optional<int64_t>> found = history.ImportedAt(c.key, c.at);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(found->has_value(), c.known);
    if (c.known) {
      EXPECT_EQ(**found, t0);
    }
  }
}

// Opening after the window prunes what it forgot; recording again moves
// an entry's time forward.
TEST(DupeHistory, OldEntriesArePrunedAndARecordRenewsItsEntry) {
  TempDir tmp;
  const std::string name = tmp.Sub("DUPES.DB");
  const DupeKey old_key{"A", "OLD.ZIP", 1}, kept{"A", "NEW.ZIP", 2};
  {
    DupeHistory history;
    ASSERT_TRUE(history.Open(name, 0, 10));
    ASSERT_TRUE(history.Record(old_key, 0));
    ASSERT_TRUE(history.Record(kept, 0));
    ASSERT_TRUE(history.Record(kept, 5 * kDay));
  }
  DupeHistory history;
  ASSERT_TRUE(history.Open(name, 12 * kDay, 10));
  EXPECT_FALSE(history.ImportedAt(old_key, 0).value().has_value());  // gone, whatever the time
  EXPECT_EQ(history.ImportedAt(kept, 12 * kDay).value(), std::optional<int64_t>(5 * kDay));
}

TEST(DupeHistory, WhatIsNoHistoryIsAFailureAndIsLeftAlone) {
  TempDir tmp;
  const std::string name = tmp.Sub("DUPES.DB");
  WriteFileBytes(name, "this is not a database, and it must stay what it is");
  DupeHistory history;
  Status opened = history.Open(name, 0, 30);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().text.find("DUPES.DB: not a dupe history"), std::string::npos)
      << opened.error().text;
  EXPECT_EQ(ReadFileBytes(name), "this is not a database, and it must stay what it is");
}

}  // namespace

namespace {

// A new history is made under a temporary name and put in place whole, so
// that an empty DUPES.DB is never one of ours: that one is refused, and
// kept as it is.
TEST(DupeHistory, ANewHistoryIsMadeWholeAndAnEmptyOneIsRefused) {
  TempDir tmp;
  const std::string name = tmp.Sub("DUPES.DB");
  {
    DupeHistory history;
    ASSERT_TRUE(history.Open(name, 0, 30));
    EXPECT_GT(ReadFileBytes(name).size(), 0u) << "whole before its first row";
  }
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{"DUPES.DB"});

  WriteFileBytes(name, "");
  DupeHistory history;
  Status opened = history.Open(name, 0, 30);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().text.find("DUPES.DB: empty: "), std::string::npos)
      << opened.error().text;
  EXPECT_EQ(ReadFileBytes(name), "");
}

}  // namespace
