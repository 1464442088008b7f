#include "platform/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/name_lookup.h"
#include "tools/node_kit/temp_node.h"

namespace {

class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirs(tmp.Sub("srv/fido/in"));
    WriteFileBytes(tmp.Sub("srv/fido/in/game.zip"), "x");
    WriteFileBytes(tmp.Sub("srv/fido/in/GAME.ZIP"), "y");
    WriteFileBytes(tmp.Sub("srv/fido/in/Mixed.Tic"), "z");
    setenv("FERRO_DRIVE_C", tmp.Sub("srv").c_str(), 1);
    unsetenv("FERRO_DRIVE_Q");
  }
  void TearDown() override { unsetenv("FERRO_DRIVE_C"); }
  TempDir tmp;
};

TEST_F(HostPathTest, ExistingComponentsResolveWithoutRegardToCase) {
  // The temp directory's own name keeps its spelling on the host, so start
  // from it and spell the rest in DOS style.
  dos::HostPath hp = dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/IN\\MIXED.TIC");
  EXPECT_EQ(hp.error, 0);
  EXPECT_EQ(hp.path, tmp.Sub("srv/fido/in/Mixed.Tic"));
}

TEST_F(HostPathTest, AnExactMatchWins) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/srv/fido/in/GAME.ZIP").path,
            tmp.Sub("srv/fido/in/GAME.ZIP"));
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/srv/fido/in/game.zip").path,
            tmp.Sub("srv/fido/in/game.zip"));
}

TEST_F(HostPathTest, NewNamesKeepTheirSpelling) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/OUT\\TI050937.TIC").path,
            tmp.Sub("srv/fido/OUT/TI050937.TIC"));
}

TEST_F(HostPathTest, ATrailingSeparatorNamesADirectory) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/IN\\").path, tmp.Sub("srv/fido/in/"));
}

TEST_F(HostPathTest, DrivesMapThroughTheEnvironment) {
  EXPECT_EQ(dos::ResolveHostPath("C:\\FIDO\\IN\\MIXED.TIC").path, tmp.Sub("srv/fido/in/Mixed.Tic"));
  EXPECT_EQ(dos::ResolveHostPath("c:/fido").path, tmp.Sub("srv/fido"));
  EXPECT_EQ(dos::ResolveHostPath("C:\\").path, tmp.Sub("srv/"));
  dos::HostPath unmapped = dos::ResolveHostPath("Q:\\FILES\\X.ZIP");
  EXPECT_EQ(unmapped.error, dos::kInvalidDrive);
  EXPECT_TRUE(unmapped.path.empty());
}

TEST_F(HostPathTest, HostPathsInsideADriveHaveADosForm) {
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srv/fido/in/game.zip")), "C:\\FIDO\\IN\\GAME.ZIP");
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srv")), "C:\\");
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srvx/a")), "");
  EXPECT_EQ(dos::DosFormOfHostPath("/etc/passwd"), "");
}

TEST_F(HostPathTest, TheStartDirectoryShowsInDosFormOnAMappedDrive) {
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(tmp.Sub("srv/fido").c_str()), 0);
  EXPECT_EQ(dos::CurrentDirectoryDosForm(), "C:\\FIDO");
  unsetenv("FERRO_DRIVE_C");
  EXPECT_EQ(dos::CurrentDirectoryDosForm(), tmp.Sub("srv/fido"));
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace

namespace {

TEST(HostPathCache, SeesNewEntriesWhetherOursOrAnotherProgramsAndForgetsRemovedOnes) {
  TempDir tmp;
  MakeDirs(tmp.Sub("big"));
  for (int i = 0; i < 50; ++i) WriteFileBytes(tmp.Sub("big/" + std::to_string(i) + ".msg"), "");
  // Make the directory's time a few seconds old, so its listing is kept.
  struct timespec old_times[2] = {{1000, 0}, {1000, 0}};
  utimensat(AT_FDCWD, tmp.Sub("big").c_str(), old_times, 0);
  std::string dir = tmp.path() + "/BIG\\";
  EXPECT_EQ(dos::ResolveHostPath(dir + "NEW.MSG").path, tmp.Sub("big/NEW.MSG"));

  WriteFileBytes(tmp.Sub("big/other.msg"), "");  // another program
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.MSG").path, tmp.Sub("big/other.msg"));

  utimensat(AT_FDCWD, tmp.Sub("big").c_str(), old_times, 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "X.MSG").path, tmp.Sub("big/X.MSG"));
  dos::DosFile f;
  ASSERT_EQ(f.Open(tmp.path() + "/big/ours.msg", dos::OpenMode::kCreate), 0);  // ours
  (void)f.Close();
  EXPECT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  ASSERT_EQ(dos::DeleteFile(dir + "OURS.MSG"), 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/OURS.MSG"));
}

}  // namespace

namespace {

// What another program does to a directory between two of our lookups, and
// whether the directory's time is then put back (as when both changes fall
// within one tick of its clock).
struct ForeignChange {
  const char* what;
  void (*change)(const TempDir& tmp);
  bool same_tick;
  const char* lookup;    // DOS spelling looked up after the change
  const char* expected;  // host entry it must resolve to ("" = the spelling kept)
};

void SetDirTime(const std::string& dir, const struct timespec& t) {
  struct timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

struct timespec DirTime(const std::string& dir) {
  struct stat st;
  EXPECT_EQ(stat(dir.c_str(), &st), 0);
  return st.st_mtim;
}

TEST(HostPathCache, SeesAnotherProgramsChangesBetweenTwoLookups) {
  const ForeignChange cases[] = {
      {"creates", [](const TempDir& t) { WriteFileBytes(t.Sub("d/new.tic"), ""); }, false,
       "NEW.TIC", "d/new.tic"},
      {"creates in the same tick",
       [](const TempDir& t) { WriteFileBytes(t.Sub("d/new.tic"), ""); }, true, "NEW.TIC",
       "d/new.tic"},
      {"renames", [](const TempDir& t) { rename(t.Sub("d/old.tic").c_str(), t.Sub("d/moved.tic").c_str()); },
       false, "MOVED.TIC", "d/moved.tic"},
      {"renames in the same tick",
       [](const TempDir& t) { rename(t.Sub("d/old.tic").c_str(), t.Sub("d/moved.tic").c_str()); },
       true, "MOVED.TIC", "d/moved.tic"},
      {"deletes", [](const TempDir& t) { unlink(t.Sub("d/old.tic").c_str()); }, false, "OLD.TIC",
       ""},
      {"deletes in the same tick", [](const TempDir& t) { unlink(t.Sub("d/old.tic").c_str()); },
       true, "OLD.TIC", ""},
  };
  for (const ForeignChange& c : cases) {
    for (bool after_our_change : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (after_our_change ? ", after a change of ours" : ""));
      TempDir tmp;
      MakeDirs(tmp.Sub("d"));
      WriteFileBytes(tmp.Sub("d/old.tic"), "");
      std::string dir = tmp.path() + "/D\\";
      // The listing is read (the spelling differs from the entry's) ...
      ASSERT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/old.tic"));
      if (after_our_change) {
        // ... and then changed by us, which the kept listing follows.
        dos::DosFile f;
        ASSERT_EQ(f.Open(dir + "ours.tic", dos::OpenMode::kCreate), 0);
        ASSERT_EQ(f.Close(), 0);
      }
      struct timespec before = DirTime(tmp.Sub("d"));
      c.change(tmp);
      if (c.same_tick) SetDirTime(tmp.Sub("d"), before);
      std::string want = *c.expected ? tmp.Sub(c.expected) : tmp.Sub(std::string("d/") + c.lookup);
      EXPECT_EQ(dos::ResolveHostPath(dir + c.lookup).path, want);
      uint8_t attributes = 0;
      EXPECT_EQ(dos::GetAttributes(dir + c.lookup, &attributes) == 0, *c.expected != 0);
    }
  }
}

TEST(HostPathCache, ASettledListingIsKeptAndOurOwnChangesKeepItCurrent) {
  TempDir tmp;
  MakeDirs(tmp.Sub("d"));
  WriteFileBytes(tmp.Sub("d/a.msg"), "");
  SetDirTime(tmp.Sub("d"), {1000, 0});  // long settled
  std::string dir = tmp.path() + "/D\\";
  ASSERT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/a.msg"));
  // Ours: made, renamed, removed through the platform; every lookup agrees.
  ASSERT_EQ(dos::MoveByRename(dir + "A.MSG", dir + "b.msg", dos::Replace::kNo), 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "B.MSG").path, tmp.Sub("d/b.msg"));
  EXPECT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/A.MSG"));
  EXPECT_EQ(dos::EntryNoCase(tmp.Sub("d"), "B.MSG", dos::LookupFor::kNew), "b.msg");
  ASSERT_EQ(dos::DeleteFile(dir + "B.MSG"), 0);
  EXPECT_EQ(dos::EntryNoCase(tmp.Sub("d"), "B.MSG", dos::LookupFor::kNew), "");
  EXPECT_FALSE(HostFileExists(tmp.Sub("d/b.msg")));
}

TEST(HostPathCache, AFailedRenameLeavesTheListingAsTheDiskIs) {
  TempDir tmp;
  MakeDirs(tmp.Sub("d"));
  WriteFileBytes(tmp.Sub("d/a.msg"), "a");
  WriteFileBytes(tmp.Sub("d/b.msg"), "b");
  std::string dir = tmp.path() + "/D\\";
  ASSERT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/a.msg"));
  EXPECT_EQ(dos::MoveByRename(dir + "A.MSG", dir + "B.MSG", dos::Replace::kNo), dos::kFileExists);
  EXPECT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/a.msg"));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("d/b.msg")), "b");
  // A source that vanished is not found, and is not found afterwards.
  unlink(tmp.Sub("d/a.msg").c_str());
  EXPECT_EQ(dos::MoveByRename(dir + "A.MSG", dir + "C.MSG", dos::Replace::kNo), dos::kFileNotFound);
  EXPECT_EQ(dos::EntryNoCase(tmp.Sub("d"), "a.msg", dos::LookupFor::kExisting), "");
  EXPECT_FALSE(HostFileExists(tmp.Sub("d/C.MSG")));
}

}  // namespace

namespace {

TEST(HostPathCache, ALargeBusyDirectoryShowsAnotherProgramsSameTickEntryWithinATick) {
  TempDir tmp;
  MakeDirs(tmp.Sub("big"));
  for (int i = 0; i < 600; ++i) WriteFileBytes(tmp.Sub("big/" + std::to_string(i) + ".msg"), "");
  std::string dir = tmp.path() + "/BIG\\";
  dos::DosFile f;
  ASSERT_EQ(f.Open(dir + "ours.msg", dos::OpenMode::kCreate), 0);  // busy: changed by us
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  struct timespec before = DirTime(tmp.Sub("big"));
  WriteFileBytes(tmp.Sub("big/other.msg"), "");  // another program, same tick
  SetDirTime(tmp.Sub("big"), before);
  // Once the tick has passed the entry is found, though the time never moved.
  usleep(50 * 1000);
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.MSG").path, tmp.Sub("big/other.msg"));
}

}  // namespace
