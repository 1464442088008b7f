#include "core/journal_store.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

JournalRecord Small(const std::string& tic) {
  JournalRecord r;
  r.tic_name = tic;
  r.tic.Area = "FDNUTIL";
  r.tic.File = "GAME.ZIP";
  r.downlinks = {{ParseAddress("2:250/200"), {}, false}};
  return r;
}

TEST(JournalStore, RecordsComeBackOldestFirstWithTheirMarks) {
  TempDir tmp;
  JournalStore store(tmp.Sub("JOURNAL") + "/", JournalSync::kYes);
  ASSERT_TRUE(store.Open());
  Result<std::string> a = store.Begin(Small("A.TIC"));
  Result<std::string> b = store.Begin(Small("B.TIC"));
  ASSERT_TRUE(a) << a.error().text;
  ASSERT_TRUE(b) << b.error().text;
  ASSERT_TRUE(store.Mark(*a, StepMarkLine(ImportStep::kMoved)));
  ASSERT_TRUE(store.Mark(*b, TicForMarkLine(0, "TI000001.TIC")));
  ASSERT_TRUE(store.Mark(*a, StepMarkLine(ImportStep::kListed)));
  // One file holds the run's records; no temporary is left beside it.
  EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")), (std::vector<std::string>{*a}));

  JournalStore again(tmp.Sub("JOURNAL") + "/", JournalSync::kNo);
  Result<std::vector<std::string>> pending = again.Pending();
  ASSERT_TRUE(pending);
  ASSERT_EQ(*pending, (std::vector<std::string>{*a, *b}));
  Result<JournalRecord> first = again.Load(*a);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(first->tic_name, "A.TIC");
  EXPECT_TRUE(first->moved && first->listed);
  Result<JournalRecord> second = again.Load(*b);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->downlinks[0].tic_name, "TI000001.TIC");

  // New records go after the ones there.
  Result<std::string> c = again.Begin(Small("C.TIC"));
  ASSERT_TRUE(c);
  EXPECT_GT(*c, *b);
  ASSERT_TRUE(again.Finish(*a));
  ASSERT_TRUE(again.Finish(*b));
  EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")), (std::vector<std::string>{*c}));
}

TEST(JournalStore, ACorruptRecordOrADirectoryInTheWayIsAFailure) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("JOURNAL"), "a file where the directory should be");
  JournalStore blocked(tmp.Sub("JOURNAL") + "/", JournalSync::kNo);
  EXPECT_FALSE(blocked.Open());

  MakeDirs(tmp.Sub("J2"));
  WriteFileBytes(tmp.Sub("J2/00000001.JNL"), "not a record\n");
  JournalStore store(tmp.Sub("J2") + "/", JournalSync::kNo);
  ASSERT_TRUE(store.Open());
  Result<std::vector<std::string>> pending = store.Pending();
  ASSERT_TRUE(pending);
  Result<JournalRecord> r = store.Load((*pending)[0]);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("00000001.JNL"), std::string::npos) << r.error().text;
}

// Whether a record's last marks would finish it, from the store's own copy
// of what it wrote and from the disk alike; asking writes nothing.
TEST(JournalStore, FinishedWithTellsWhetherMarksWouldFinishTheRecord) {
  TempDir tmp;
  JournalStore store(tmp.Sub("JOURNAL") + "/", JournalSync::kNo);
  ASSERT_TRUE(store.Open());
  Result<std::string> a = store.Begin(Small("A.TIC"));
  ASSERT_TRUE(a) << a.error().text;
  std::string steps;
  for (ImportStep step : {ImportStep::kMoved, ImportStep::kListed, ImportStep::kIndexed,
                          ImportStep::kTicDeleted, ImportStep::kMagic})
    steps += StepMarkLine(step);
  ASSERT_TRUE(store.Mark(*a, steps));
  const std::string on_disk = ReadFileBytes(tmp.Sub("JOURNAL/" + *a));
  JournalStore again(tmp.Sub("JOURNAL") + "/", JournalSync::kNo);
  for (JournalStore* asked : {&store, &again}) {
    Result<bool> with_downlink = asked->FinishedWith(*a, DownlinkDoneMarkLine(0));
    ASSERT_TRUE(with_downlink) << with_downlink.error().text;
    EXPECT_TRUE(*with_downlink);
    Result<bool> without = asked->FinishedWith(*a, "");
    ASSERT_TRUE(without);
    EXPECT_FALSE(*without);
  }
  EXPECT_EQ(ReadFileBytes(tmp.Sub("JOURNAL/" + *a)), on_disk);
}

// A mark whose write fails is not in the store's copy either: the answer
// is the disk's.
TEST(JournalStore, AMarkNotWrittenIsNotTakenAsDone) {
  TempDir tmp;
  JournalStore store(tmp.Sub("JOURNAL") + "/", JournalSync::kNo);
  ASSERT_TRUE(store.Open());
  Result<std::string> a = store.Begin(Small("A.TIC"));
  ASSERT_TRUE(a) << a.error().text;
  ASSERT_TRUE(store.Mark(*a, StepMarkLine(ImportStep::kMoved) + StepMarkLine(ImportStep::kListed) +
                                 StepMarkLine(ImportStep::kIndexed) +
                                 StepMarkLine(ImportStep::kTicDeleted)));
  {
    SysCallSwap swap;
    swap->write = [](int, const void*, size_t) -> ssize_t {
      errno = EIO;
      return -1;
    };
    EXPECT_FALSE(store.Mark(*a, StepMarkLine(ImportStep::kMagic)));
  }
  Result<bool> finished = store.FinishedWith(*a, DownlinkDoneMarkLine(0));
  ASSERT_TRUE(finished) << finished.error().text;
  EXPECT_FALSE(*finished);
  ASSERT_TRUE(store.Mark(*a, StepMarkLine(ImportStep::kMagic)));
  finished = store.FinishedWith(*a, DownlinkDoneMarkLine(0));
  ASSERT_TRUE(finished);
  EXPECT_TRUE(*finished);
}

// Records done with one by one leave the shared file as its others need
// it; a later run finds just those, and the file goes with the last.
TEST(JournalStore, ARunsRecordsShareAFileUntilTheLastIsDoneWith) {
  TempDir tmp;
  const std::string dir = tmp.Sub("JOURNAL") + "/";
  std::vector<std::string> names;
  {
    JournalStore store(dir, JournalSync::kNo);
    ASSERT_TRUE(store.Open());
    for (const char* tic : {"A.TIC", "B.TIC", "C.TIC"}) {
      Result<std::string> begun = store.Begin(Small(tic));
      ASSERT_TRUE(begun) << begun.error().text;
      names.push_back(*begun);
    }
    ASSERT_TRUE(store.Mark(names[2], StepMarkLine(ImportStep::kMoved)));
    ASSERT_TRUE(store.Finish(names[0]));  // the file's own record
    ASSERT_TRUE(store.Mark(names[1], TicForMarkLine(0, "TI000002.TIC")));
    EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")), (std::vector<std::string>{names[0]}));
  }
  JournalStore again(dir, JournalSync::kNo);
  ASSERT_TRUE(again.Open());
  Result<std::vector<std::string>> pending = again.Pending();
  ASSERT_TRUE(pending);
  ASSERT_EQ(*pending, (std::vector<std::string>{names[1], names[2]}));
  Result<JournalRecord> b = again.Load(names[1]);
  ASSERT_TRUE(b) << b.error().text;
  EXPECT_EQ(b->tic_name, "B.TIC");
  EXPECT_EQ(b->downlinks[0].tic_name, "TI000002.TIC");
  EXPECT_FALSE(b->moved);
  Result<JournalRecord> c = again.Load(names[2]);
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ(c->tic_name, "C.TIC");
  EXPECT_TRUE(c->moved);
  // A record begun now starts a file of its own: an earlier run's file
  // takes no new records.
  Result<std::string> d = again.Begin(Small("D.TIC"));
  ASSERT_TRUE(d);
  EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")), (std::vector<std::string>{names[0], *d}));
  ASSERT_TRUE(again.Finish(names[2]));
  EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")).size(), 2u);
  ASSERT_TRUE(again.Finish(names[1]));
  ASSERT_TRUE(again.Finish(*d));
  EXPECT_EQ(ListDir(tmp.Sub("JOURNAL")), std::vector<std::string>{});
}

// A record's beginning that was cut short in a shared file (nothing was
// done for it) is passed over, and a mark cut short is taken off before
// the next line; the records around them read.
TEST(JournalStore, WhatWasCutShortInASharedFileIsPassedOver) {
  TempDir tmp;
  const std::string dir = tmp.Sub("JOURNAL") + "/";
  std::vector<std::string> names;
  {
    JournalStore store(dir, JournalSync::kNo);
    ASSERT_TRUE(store.Open());
    for (const char* tic : {"A.TIC", "B.TIC"}) names.push_back(*store.Begin(Small(tic)));
  }
  const std::string file = tmp.Sub("JOURNAL/" + names[0]);
  const std::string whole = ReadFileBytes(file);
  WriteFileBytes(file, whole + "@00000003 FERRO JOURNAL 1\n@00000003 Tic C.TIC\n@00000002 Done mo");
  JournalStore again(dir, JournalSync::kNo);
  ASSERT_TRUE(again.Open());
  Result<std::vector<std::string>> pending = again.Pending();
  ASSERT_TRUE(pending);
  EXPECT_EQ(*pending, names);
  ASSERT_TRUE(again.Mark(names[1], StepMarkLine(ImportStep::kListed)));
  Result<JournalRecord> b = again.Load(names[1]);
  ASSERT_TRUE(b) << b.error().text;
  EXPECT_FALSE(b->moved);
  EXPECT_TRUE(b->listed);
  JournalStore third(dir, JournalSync::kNo);
  ASSERT_TRUE(third.Pending());
  Result<JournalRecord> b_read = third.Load(names[1]);
  ASSERT_TRUE(b_read) << b_read.error().text;
  EXPECT_TRUE(b_read->listed);
  // The new record took a number after every one the file names.
  Result<std::string> next = again.Begin(Small("D.TIC"));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, "00000004.JNL");
}

}  // namespace
