#include "common/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "tools/node_kit/temp_node.h"

namespace {

class CopyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirs(tmp.Sub("in"));
    MakeDirs(tmp.Sub("area"));
  }
  std::string In(const std::string& n) { return tmp.path() + "/IN\\" + n; }
  std::string Area(const std::string& n) { return tmp.path() + "/AREA\\" + n; }
  // The DOS error of a failed copy, kOk when it was done.
  dos::DosError Copy(const std::string& from, const std::string& to, Overwrite o, RemoveSource r) {
    Status copied = CopyFile(console, from, to, o, r);
    return copied.dos_error();
  }
  TempDir tmp;
  std::string out;
  Console console{&out};
};

TEST_F(CopyFileTest, MoveLeavesTheFileOnlyInItsDestination) {
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "payload");
  EXPECT_EQ(Copy(In("GAME.ZIP"), Area("GAME.ZIP"), Overwrite::kNo, RemoveSource::kYes), dos::kOk);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("area/GAME.ZIP")), "payload");
  EXPECT_FALSE(HostFileExists(tmp.Sub("in/GAME.ZIP")));
  EXPECT_EQ(out, In("GAME.ZIP") + "  ->>>>  " + Area("GAME.ZIP") + "\n");
}

TEST_F(CopyFileTest, CopyKeepsTheSourceAndReplacesWithOverwrite) {
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "new");
  WriteFileBytes(tmp.Sub("area/GAME.ZIP"), "old bytes");
  EXPECT_EQ(Copy(In("GAME.ZIP"), Area("GAME.ZIP"), Overwrite::kYes, RemoveSource::kNo), dos::kOk);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("area/GAME.ZIP")), "new");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("in/GAME.ZIP")), "new");
  EXPECT_EQ(ListDir(tmp.Sub("area")), std::vector<std::string>{"GAME.ZIP"});  // no temporary left
}

TEST_F(CopyFileTest, AnEmptySourceGivesAnEmptyDestination) {
  WriteFileBytes(tmp.Sub("in/EMPTY"), "");
  EXPECT_EQ(Copy(In("EMPTY"), Area("EMPTY"), Overwrite::kNo, RemoveSource::kNo), dos::kOk);
  EXPECT_TRUE(HostFileExists(tmp.Sub("area/EMPTY")));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("area/EMPTY")), "");
}

TEST_F(CopyFileTest, FailingChecksWriteTheirLinesAndTheLastDecides) {
  WriteFileBytes(tmp.Sub("area/GAME.ZIP"), "old");
  EXPECT_EQ(Copy(In("GAME.ZIP"), Area("GAME.ZIP"), Overwrite::kNo, RemoveSource::kYes),
            dos::kFileExists);
  EXPECT_EQ(out, "File does not exist in location - " + In("GAME.ZIP") + "\n" +
                     "File Already Exists in location - " + Area("GAME.ZIP") + "\n");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("area/GAME.ZIP")), "old");
}

TEST_F(CopyFileTest, AMissingDestinationDirectoryIsCode3WithoutALine) {
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "x");
  EXPECT_EQ(
      Copy(In("GAME.ZIP"), tmp.path() + "/NONE\\GAME.ZIP", Overwrite::kNo, RemoveSource::kYes),
      dos::kPathNotFound);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(HostFileExists(tmp.Sub("in/GAME.ZIP")));
  // With the source missing too, the source's line and code win.
  EXPECT_EQ(Copy(In("NONE.ZIP"), tmp.path() + "/NONE\\GAME.ZIP", Overwrite::kNo, RemoveSource::kNo),
            dos::kFileNotFound);
}

TEST_F(CopyFileTest, AFileCopiedOntoItselfKeepsItsContents) {
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "precious");
  EXPECT_EQ(Copy(In("GAME.ZIP"), In("game.zip"), Overwrite::kYes, RemoveSource::kYes), dos::kOk);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("in/GAME.ZIP")), "precious");
  EXPECT_EQ(Copy(In("GAME.ZIP"), In("GAME.ZIP"), Overwrite::kYes, RemoveSource::kNo), dos::kOk);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("in/GAME.ZIP")), "precious");
}

TEST_F(CopyFileTest, AReadOnlyDestinationIsNotReplaced) {
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "new");
  WriteFileBytes(tmp.Sub("area/GAME.ZIP"), "old");
  chmod(tmp.Sub("area/GAME.ZIP").c_str(), 0444);
  EXPECT_EQ(Copy(In("GAME.ZIP"), Area("GAME.ZIP"), Overwrite::kYes, RemoveSource::kYes),
            dos::kAccessDenied);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("area/GAME.ZIP")), "old");
  EXPECT_TRUE(HostFileExists(tmp.Sub("in/GAME.ZIP")));
  EXPECT_EQ(out, "Error creating file  - " + Area("GAME.ZIP") + "\n");
}

TEST(FileTests, SameContentsIsOneFileOrTheSameBytes) {
  TempDir tmp;
  std::string big(200000, 'x');
  WriteFileBytes(tmp.Sub("a"), big);
  WriteFileBytes(tmp.Sub("copy"), big);
  WriteFileBytes(tmp.Sub("late"), big.substr(0, 199999) + "y");  // differs in the last byte
  WriteFileBytes(tmp.Sub("short"), "x");
  ASSERT_EQ(::link(tmp.Sub("a").c_str(), tmp.Sub("link").c_str()), 0);
  struct Case {
    const char* other;
    bool same;
  } cases[] = {{"a", true},     {"link", true},   {"copy", true},
               {"late", false}, {"short", false}, {"none", false}};
  for (const Case& c : cases)
    EXPECT_EQ(SameContents(tmp.Sub("a"), tmp.Sub(c.other)), c.same) << c.other;
}

TEST(FileTests, ExistenceSizeAndDeletion) {
  TempDir tmp;
  MakeDirs(tmp.Sub("work/sub"));
  WriteFileBytes(tmp.Sub("work/A.TXT"), "12345");
  WriteFileBytes(tmp.Sub("work/b.zip"), "1");
  WriteFileBytes(tmp.Sub("work/.keep"), "");
  WriteFileBytes(tmp.Sub("work/ro.txt"), "");
  chmod(tmp.Sub("work/ro.txt").c_str(), 0444);
  std::string work = tmp.path() + "/WORK\\";

  EXPECT_TRUE(FileExists(work + "a.txt"));
  EXPECT_FALSE(FileExists(work + "SUB"));
  EXPECT_FALSE(FileExists(work + "*.TXT"));
  EXPECT_TRUE(DirectoryExists(work));
  EXPECT_TRUE(DirectoryExists(tmp.path() + "/WORK"));
  EXPECT_FALSE(DirectoryExists(work + "A.TXT"));
  EXPECT_EQ(FileSizeOf(work + "A.*"), 5u);
  EXPECT_EQ(FileSizeOf(work + "NONE"), 0u);

  DeleteFiles(work + "NOTHING.*");
  DeleteFiles(work + "*.*");
  EXPECT_EQ(ListDir(tmp.Sub("work")), (std::vector<std::string>{".keep", "ro.txt", "sub"}));
}

}  // namespace

namespace {

// What one move did: its answer, its console lines (the temporary
// directory's name taken out) and what is where afterwards.
struct MoveSeen {
  dos::DosError answer = dos::kOk;
  std::string lines;
  bool in_source = false;
  std::string in_destination;
  std::string moved_to;
  bool operator==(const MoveSeen&) const = default;
};

enum class MoveCase { kPlain, kDestinationTaken, kNoSource, kNoDestinationDirectory };

MoveSeen RunMove(MoveCase c, bool rename_first) {
  TempDir tmp;
  MakeDirs(tmp.Sub("in"));
  if (c != MoveCase::kNoDestinationDirectory) MakeDirs(tmp.Sub("area"));
  WriteFileBytes(tmp.Sub("in/GAME.ZIP"), "arrived");
  if (c == MoveCase::kDestinationTaken) WriteFileBytes(tmp.Sub("area/GAME.ZIP"), "was here");
  std::string out;
  Console console{&out};
  const std::string from = tmp.path() + "/IN\\GAME.ZIP", to = tmp.path() + "/AREA\\GAME.ZIP";
  // The arrival's look; with no source, the file went after it.
  Result<dos::EntryFacts> found = dos::LookAtEntry(from);
  if (!found) {
    ADD_FAILURE() << found.error().text;
    return {};
  }
  if (c == MoveCase::kNoSource) ::unlink(tmp.Sub("in/GAME.ZIP").c_str());
  std::optional<dos::ResolvedPath> moved_to;
  Status moved = rename_first ? MoveFoundFileNoReplace(console, *found, from, to, &moved_to)
                              : CopyFile(console, from, to, Overwrite::kNo, RemoveSource::kYes);
  MoveSeen seen;
  seen.answer = moved.dos_error();
  for (size_t at; (at = out.find(tmp.path())) != std::string::npos;)
    out.replace(at, tmp.path().size(), "T");
  seen.lines = out;
  seen.in_source = HostFileExists(tmp.Sub("in/GAME.ZIP"));
  if (HostFileExists(tmp.Sub("area/GAME.ZIP")))
    seen.in_destination = ReadFileBytes(tmp.Sub("area/GAME.ZIP"));
  // Where the rename put the file, when it did.
  seen.moved_to = moved_to ? moved_to->host().substr(tmp.path().size()) : "";
  return seen;
}

TEST(MoveFoundFileNoReplace, AnswersAndWritesWhatTheCheckedMoveDoes) {
  for (MoveCase c : {MoveCase::kPlain, MoveCase::kDestinationTaken, MoveCase::kNoSource,
                     MoveCase::kNoDestinationDirectory}) {
    MoveSeen checked = RunMove(c, false), renamed = RunMove(c, true);
    renamed.moved_to.clear();  // the copy tells nothing of it
    EXPECT_EQ(renamed, checked) << int(c) << ": " << renamed.lines << " / " << checked.lines;
  }
  MoveSeen plain = RunMove(MoveCase::kPlain, true);
  EXPECT_EQ(plain.answer, dos::kOk);
  EXPECT_FALSE(plain.in_source);
  EXPECT_EQ(plain.in_destination, "arrived");
  EXPECT_EQ(plain.moved_to, "/area/GAME.ZIP");
  EXPECT_EQ(RunMove(MoveCase::kDestinationTaken, true).in_destination, "was here");
}

}  // namespace
