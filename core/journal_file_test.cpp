/*
 * Checks that one journal file's text splits into its records and that a record can be taken out
 * of it, with the file numbered 7 throughout. Prefixed lines come mostly from JournalFileLines, so
 * splitting is tested against the writing; only the cut ones have their prefix typed out.
 */
#include "core/journal_file.h"

#include <gtest/gtest.h>

namespace {

const std::string kOwn = "FERRO JOURNAL 1\nTic A.TIC\n--\n";
// Ends in the end-of-header line, without which a record after the file's own is left out.
const std::string kSecond = "FERRO JOURNAL 1\nTic B.TIC\n--\n";

TEST(JournalFile, SplitsTheRecordsAFileHolds) {
  struct Want {
    uint32_t number;
    std::string text;
  };
  struct Case {
    const char* what;
    std::string file;
    std::vector<Want> want;
    // Counts left-out records too: 9 where record 9 has no whole header.
    uint32_t highest;
    std::string cut_line;
    uint32_t cut_owner;
  } cases[] = {
      {"one record alone", kOwn + "Done moved\n", {{7, kOwn + "Done moved\n"}}, 7, "", 0},
      {"a second record and marks of both",
       kOwn + JournalFileLines(7, 8, kSecond) + "Done moved\n" +
           JournalFileLines(7, 8, "Done listed\n"),
       {{7, kOwn + "Done moved\n"}, {8, kSecond + "Done listed\n"}},
       8,
       "",
       0},
      {"the own record done with",
       kOwn + JournalFileLines(7, 8, kSecond) + DoneWithLine(7),
       {{8, kSecond}},
       8,
       "",
       0},
      {"a second record whose beginning was cut short",
       kOwn + JournalFileLines(7, 9, "FERRO JOURNAL 1\nTic C.TIC\n"),
       {{7, kOwn}},
       9,
       "",
       0},
      {"a mark of the second cut short",
       kOwn + JournalFileLines(7, 8, kSecond) + "@00000008 Done mo",
       {{7, kOwn}, {8, kSecond}},
       8,
       "Done mo",
       8},
      {"a line cut in its number", kOwn + "@0000", {{7, kOwn}}, 7, "@0000", 7},
      {"nothing", "", {{7, ""}}, 7, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JournalFileContents got = SplitJournalFile(7, c.file);
    // Stops the case here on a mismatch, as the loop indexes both lists by i.
    ASSERT_EQ(got.records.size(), c.want.size());
    for (size_t i = 0; i < got.records.size(); ++i) {
      EXPECT_EQ(got.records[i].number, c.want[i].number) << i;
      EXPECT_EQ(got.records[i].text, c.want[i].text) << i;
    }
    EXPECT_EQ(got.highest_number, c.highest);
    // The 10 is the prefix "@00000008 ", which cut_line lacks: "@00000008 Done mo" takes 7 + 10
    // bytes off. "@0000" belongs to record 7 and takes off just its 5.
    EXPECT_EQ(got.whole_length,
              c.file.size() - c.cut_line.size() - (c.cut_owner != 0 && c.cut_owner != 7 ? 10 : 0));
    EXPECT_EQ(got.cut_line, c.cut_line);
    if (!c.cut_line.empty()) {
      EXPECT_EQ(got.cut_owner, c.cut_owner);
    }
  }
}

// Taking a record out keeps every other line as it was.
TEST(JournalFile, ARecordTakenOutLeavesTheOthers) {
  // The cut last line must appear in neither result below.
  const std::string file = kOwn + JournalFileLines(7, 8, kSecond) + "Done moved\n" +
                           JournalFileLines(7, 8, "Done listed\n") + "@00000008 Done ma";
  EXPECT_EQ(JournalFileWithout(7, file, 8), kOwn + "Done moved\n");
  EXPECT_EQ(JournalFileWithout(7, file, 7), JournalFileLines(7, 8, kSecond + "Done listed\n"));
}

}  // namespace
