#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/area_file.h"
#include "core/date_text.h"
#include "core/exit_reason.h"
#include "core/import_tally.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "platform/syscalls.h"
#include "tests/support/run_test.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(DateTexts, FormatTheClockReading) {
  DosDateTime t = DateTimeAt(1996, 3, 7, 14, 5, 9, 37);
  EXPECT_EQ(DateText(t), "03/07/96");
  EXPECT_EQ(DashedDateText(t), "03-07-96");
  EXPECT_EQ(TimeText(t), "14:05:09");
  EXPECT_EQ(ClockTimeText(t), "02:05:09 PM");
  EXPECT_EQ(TicStem(t), "TI050937");
  EXPECT_EQ(DateText(DateTimeAt(2000, 1, 2, 0, 0, 0)), "01/02/00");
  EXPECT_EQ(DateText(DateTimeAt(2001, 12, 31, 0, 0, 0)), "12/31/01");
  // Hours 0 to 12 keep their number and get AM.
  EXPECT_EQ(ClockTimeText(DateTimeAt(2026, 1, 1, 12, 30, 0)), "12:30:00 AM");
  EXPECT_EQ(ClockTimeText(DateTimeAt(2026, 1, 1, 0, 15, 0)), "00:15:00 AM");
  EXPECT_EQ(ClockTimeText(DateTimeAt(2026, 1, 1, 13, 5, 0)), "01:05:00 PM");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(123), "123");
}

class CoreTest : public RunTest {
 protected:
  CoreTest() : RunTest(DateTimeAt(1996, 3, 7, 14, 5, 9)) {}
  void WriteAreas(const std::vector<AreaRecord>& areas) {
    WriteAreaFile(tmp.Sub("TICAREAS.DAT"), areas);
  }
  ScopedCurrentDirectory in_node{tmp.path()};
};

TEST_F(CoreTest, ReportIoErrorPrintsTheTableText) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found\n"},
      {3, "Path not found\n"},
      {5, ""},
      {17, "Cannot rename across drives\n"},
      {100, "Disk Read Error\n"},
      {150, "Disk is write protected\n"},
      {33, ""},
  };
  for (auto [code, text] : cases) {
    out.clear();
    EXPECT_TRUE(ReportIoError(ctx.io, dos::DosError(code), true)) << code;
    EXPECT_EQ(out, text) << code;
  }
  out.clear();
  EXPECT_TRUE(ReportIoError(ctx.io, dos::kFileNotFound, false));
  EXPECT_TRUE(ReportIoError(ctx.io, dos::kOk, true));
  EXPECT_EQ(out, "");
}

// Codes 1 and 4 end the run with exit code 1; code 1 is told even unasked.
TEST_F(CoreTest, InvalidFunctionAndTooManyFilesEndTheRun) {
  const struct {
    int code;
    bool print;
    const char* text;
  } cases[] = {
      {1, false, "Invalid function number\n"}, {4, true, "Too many files open\n"}, {4, false, ""}};
  for (const auto& c : cases) {
    out.clear();
    Status s = ReportIoError(ctx.io, dos::DosError(c.code), c.print);
    ASSERT_FALSE(s) << c.code;
    EXPECT_EQ(s.error().exit_code, 1) << c.code;
    EXPECT_EQ(out, c.text) << c.code;
  }
}

TEST(IoFailureText, EveryCodeHasAText) {
  const std::pair<int, const char*> cases[] = {
      {3, "Path not found"},       {101, "Disk Write Error"}, {5, "Access denied"},
      {80, "File already exists"}, {33, "DOS error 33"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(IoFailureText(dos::DosError(code)), text) << code;
}

TEST(ExitReason, EachCodeSaysWhatItMeansAndTheCauseWhereTheConsoleHasIt) {
  const struct {
    int code;
    const char* last_line;
    const char* reason;
  } cases[] = {
      {1, "Unable to open TICBBS.DAT!",
       "ferro: exit code 1, a fatal condition: Unable to open TICBBS.DAT!"},
      {1, "", "ferro: exit code 1, a fatal condition"},
      {64, "", "ferro: exit code 64, a command line that does not read"},
      {69, "Finished at 02:05:09 PM on 03/07/96",
       "ferro: exit code 69, the run is done, but some steps wait for the next run (the log says "
       "which)"},
      {75, "Another Ferro run is going in this directory; not waiting",
       "ferro: exit code 75, another run holds the data directory: Another Ferro run is going in "
       "this directory; not waiting"},
      {101, "x", "ferro: exit code 101, DOS error 101 (Disk Write Error): x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExitReasonLine(c.code, c.last_line), c.reason) << c.code;
}

// The log as DOS readers take it by default; with [log] settings, a time
// stamp leads each line and the text is UTF-8 with LF ends. Controls are
// shown as "." in every form.
TEST(LogLineBytes, TakesTimeStampsAndUnixText) {
  const DosDateTime now = DateTimeAt(1996, 3, 7, 14, 5, 9, 37);
  const struct {
    bool stamps;
    LogText text;
    const char* bytes;
  } cases[] = {
      {false, LogText::kDos, "Moving \xFE A.\r\n"},
      {true, LogText::kDos, "1996-03-07T14:05:09 Moving \xFE A.\r\n"},
      {true, LogText::kUnix, "1996-03-07T14:05:09 Moving \u25A0 A.\n"},
      {false, LogText::kUnix, "Moving \u25A0 A.\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LogLineBytes("Moving \xFE A\n", LogStyle{c.stamps, c.text}, now), c.bytes)
        << c.stamps;
}

// A JSON log line is one object on one line, whatever the text holds:
// quotes, backslashes and line ends escaped, CP437 as UTF-8, an empty field null.
TEST(JsonLogLine, IsOneObjectPerLineWhateverTheTextHolds) {
  const DosDateTime now = DateTimeAt(1996, 3, 7, 14, 5, 9, 37);
  EXPECT_EQ(JsonLogLine("Found \"A\\B\"\r\n\xFE", LogLevel::kWarning,
                        LogFields{"A.TIC", "FDNTEST", "", "2:250/100"}, now),
            "{\"time\":\"1996-03-07T14:05:09\",\"level\":\"warning\",\"tic\":\"A.TIC\","
            "\"area\":\"FDNTEST\",\"file\":null,\"node\":\"2:250/100\","
            "\"message\":\"Found \\\"A\\\\B\\\"\\u000d\\u000a\u25A0\"}\n");
  EXPECT_EQ(JsonLogLine("Done", LogLevel::kError, LogFields{}, now),
            "{\"time\":\"1996-03-07T14:05:09\",\"level\":\"error\",\"tic\":null,"
            "\"area\":null,\"file\":null,\"node\":null,\"message\":\"Done\"}\n");
}

// The log file gets what the settings ask for.
TEST_F(CoreTest, TheLogIsWrittenInTheSettingsStyle) {
  ctx.io.log_style = LogStyle{true, LogText::kUnix};
  ASSERT_TRUE(ctx.io.log.Open("FERRO.LOG", dos::OpenMode::kCreate).ok());
  ctx.io.log_enabled = true;
  LogLine(ctx.io, "Found           : A.TIC");
  ASSERT_TRUE(ctx.io.log.Close().ok());
  EXPECT_EQ(ReadFileBytes(tmp.Sub("FERRO.LOG")), "1996-03-07T14:05:09 Found           : A.TIC\n");
}

TEST_F(CoreTest, ReadAreaBeyondTheEndLeavesTheRecordAsItWas) {
  WriteAreas({MakeArea("ONE", 1), MakeArea("TWO", 2)});
  AreaRecord area;
  EXPECT_TRUE(ReadArea(ctx.io, ctx.state, 2, &area));
  EXPECT_EQ(area.AreaName, "TWO");
  EXPECT_TRUE(ReadArea(ctx.io, ctx.state, 3, &area));
  EXPECT_EQ(out, "Disk Read Error\n");
  EXPECT_EQ(area.AreaName, "TWO");
}

TEST_F(CoreTest, WriteAreaUpdatesTheFileAndTheCopy) {
  WriteAreas({MakeArea("ONE", 1)});
  AreaRecord area;
  EXPECT_TRUE(ReadArea(ctx.io, ctx.state, 1, &area));
  area.AreaName = "NEW";
  EXPECT_TRUE(WriteArea(ctx.io, ctx.state, 2, area));  // append
  area.AreaName = "ONE-CHANGED";
  EXPECT_TRUE(WriteArea(ctx.io, ctx.state, 1, area));
  const std::span<const AreaRecord> areas = CurrentAreasOrNone(ctx.state);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].AreaName, "ONE-CHANGED");
  EXPECT_EQ(areas[1].AreaName, "NEW");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICAREAS.DAT")).size(), 642u);
}

TEST_F(CoreTest, AFailedWriteLeavesTheCopyAsTheFileIs) {
  WriteAreas({MakeArea("ONE", 1)});
  AreaRecord area;
  EXPECT_TRUE(ReadArea(ctx.io, ctx.state, 1, &area));
  area.AreaName = "LOST";
  SysCallSwap swap;
  swap->pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_TRUE(WriteArea(ctx.io, ctx.state, 1, area));
  swap.Restore();
  EXPECT_EQ(out, "Disk Write Error\n");
  EXPECT_EQ(CurrentAreasOrNone(ctx.state)[0].AreaName, "ONE");
}

TEST_F(CoreTest, AChangeByAnotherProgramIsNoticed) {
  WriteAreas({MakeArea("ONE", 1)});
  EXPECT_EQ(CurrentAreasOrNone(ctx.state).size(), 1u);
  WriteAreas({MakeArea("ONE", 1), MakeArea("TWO", 2), MakeArea("THREE", 3)});
  ASSERT_EQ(CurrentAreasOrNone(ctx.state).size(), 3u);
  EXPECT_EQ(CurrentAreasOrNone(ctx.state)[2].AreaName, "THREE");
  unlink(tmp.Sub("TICAREAS.DAT").c_str());
  Result<std::span<const AreaRecord>> gone = CurrentAreas(ctx.state);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.dos_error(), dos::kFileNotFound);
  EXPECT_TRUE(CurrentAreasOrNone(ctx.state).empty());
}

// How another program may change the area file between two TICs: each
// keeps the size and (set back) the time, which a look at the file cannot
// tell from no change; the watch of the file does.
enum class AreaEdit { kInPlace, kReplacedByRename, kTruncatedAndRewritten };

class AreaFileEdits : public CoreTest, public ::testing::WithParamInterface<AreaEdit> {
 protected:
  // The file's new bytes, with the time it had before.
  void Edit(AreaEdit how, const std::vector<AreaRecord>& areas) {
    const std::string path = tmp.Sub("TICAREAS.DAT");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::string side = tmp.Sub("areas.new");
    WriteAreaFile(side, areas);
    const std::string bytes = ReadFileBytes(side);
    if (how == AreaEdit::kReplacedByRename) {
      ASSERT_EQ(rename(side.c_str(), path.c_str()), 0);
    } else {
      unlink(side.c_str());
      int fd =
          open(path.c_str(), O_WRONLY | (how == AreaEdit::kTruncatedAndRewritten ? O_TRUNC : 0));
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
      close(fd);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_P(AreaFileEdits, AnEditBetweenTwoTicsIsSeenByTheNext) {
  WriteAreas({MakeArea("ONE", 1), MakeArea("TWO", 2)});
  NewStepForAreas(ctx.state);
  ASSERT_EQ(CurrentAreasOrNone(ctx.state)[1].AreaName, "TWO");
  if (!ctx.state.area_cache.watch) GTEST_SKIP() << "not a watched file system";
  NewStepForAreas(ctx.state);
  ASSERT_EQ(CurrentAreasOrNone(ctx.state)[1].AreaName, "TWO");  // nothing changed
  Edit(GetParam(), {MakeArea("ONE", 1), MakeArea("SIX", 2)});
  NewStepForAreas(ctx.state);
  ASSERT_EQ(CurrentAreasOrNone(ctx.state).size(), 2u);
  EXPECT_EQ(CurrentAreasOrNone(ctx.state)[1].AreaName, "SIX");
  // The watch goes on after a replacement: the next edit is seen too.
  Edit(GetParam(), {MakeArea("ONE", 1), MakeArea("TEN", 2)});
  NewStepForAreas(ctx.state);
  EXPECT_EQ(CurrentAreasOrNone(ctx.state)[1].AreaName, "TEN");
  // Outside steps, every call sees what is there.
  ctx.state.area_cache.readings_at_step.reset();
  Edit(GetParam(), {MakeArea("ONE", 1), MakeArea("TWELVE", 2)});
  EXPECT_EQ(CurrentAreasOrNone(ctx.state)[1].AreaName, "TWELVE");
}

INSTANTIATE_TEST_SUITE_P(Edits, AreaFileEdits,
                         ::testing::Values(AreaEdit::kInPlace, AreaEdit::kReplacedByRename,
                                           AreaEdit::kTruncatedAndRewritten));

// Where the file cannot be watched, its look (size and time) still tells
// of a change by the next TIC.
TEST_F(CoreTest, AnAreaFileThatCannotBeWatchedIsLookedAt) {
  SysCallSwap swap;
  swap->inotify_add_watch = [](int, const char*, uint32_t) -> int {
    errno = ENOSPC;
    return -1;
  };
  WriteAreas({MakeArea("ONE", 1)});
  NewStepForAreas(ctx.state);
  ASSERT_EQ(CurrentAreasOrNone(ctx.state).size(), 1u);
  EXPECT_FALSE(ctx.state.area_cache.watch.has_value());
  WriteAreas({MakeArea("ONE", 1), MakeArea("TWO", 2)});
  NewStepForAreas(ctx.state);
  EXPECT_EQ(CurrentAreasOrNone(ctx.state).size(), 2u);
}

// A file that is there but cannot be read is its read's failure, and the
// copy the run held of it is let go.
TEST_F(CoreTest, AnAreaFileThatCannotBeReadIsAFailure) {
  WriteAreas({MakeArea("ONE", 1)});
  ASSERT_EQ(CurrentAreasOrNone(ctx.state).size(), 1u);
  WriteAreas({MakeArea("ONE", 1), MakeArea("TWO", 2)});
  SysCallSwap swap;
  swap->read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  Result<std::span<const AreaRecord>> areas = CurrentAreas(ctx.state);
  swap.Restore();
  ASSERT_FALSE(areas.ok());
  EXPECT_EQ(areas.dos_error(), dos::kDiskReadError);
  EXPECT_EQ(CurrentAreasOrNone(ctx.state).size(), 2u);
}

TEST_F(CoreTest, ImportTallyCountsPerAreaInOrderOfFirstImport) {
  for (uint16_t area : {3, 3, 3, 1, 3, 3}) AddImport(ctx.state, area, 1);
  ASSERT_EQ(ctx.state.import_tally.size(), 2u);
  EXPECT_EQ(ctx.state.import_tally[0].area_number, 3);
  EXPECT_EQ(ctx.state.import_tally[0].count, 5);
  EXPECT_EQ(ctx.state.import_tally[1].area_number, 1);
  EXPECT_EQ(ctx.state.import_tally[1].count, 1);
  ClearImports(ctx.state);
  EXPECT_TRUE(ctx.state.import_tally.empty());
}

TEST_F(CoreTest, NodeLookupByAddressTextTakesTheFirstMatch) {
  AddNode(ctx.state, MakeNode("2:250/101", "FIRST"));
  AddNode(ctx.state, MakeNode("2:250/101", "SECOND"));
  AddNode(ctx.state, MakeNode("1:100/5.3", "POINT"));
  ASSERT_NE(FindNodeByAddressText(ctx.state, "2:250/101"), nullptr);
  EXPECT_EQ(FindNodeByAddressText(ctx.state, "2:250/101")->Password, "FIRST");
  EXPECT_EQ(FindNodeByAddressText(ctx.state, "1:100/5.3")->Password, "POINT");
  EXPECT_EQ(FindNodeByAddressText(ctx.state, "1:100/5"), nullptr);
  ClearNodes(ctx.state);
  EXPECT_TRUE(ctx.state.nodes.empty());
}

}  // namespace
