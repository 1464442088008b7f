#include "platform/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/name_lookup.h"
#include "tests/support/syscall_swap.h"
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
  EXPECT_EQ(hp.error, dos::kOk);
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
  ASSERT_TRUE(f.Open(tmp.path() + "/big/ours.msg", dos::OpenMode::kCreate).ok());  // ours
  (void)f.Close();
  EXPECT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  ASSERT_TRUE(dos::DeleteFile(dir + "OURS.MSG").ok());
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
      {"creates in the same tick", [](const TempDir& t) { WriteFileBytes(t.Sub("d/new.tic"), ""); },
       true, "NEW.TIC", "d/new.tic"},
      {"renames",
       [](const TempDir& t) { rename(t.Sub("d/old.tic").c_str(), t.Sub("d/moved.tic").c_str()); },
       false, "MOVED.TIC", "d/moved.tic"},
      {"renames in the same tick",
       [](const TempDir& t) { rename(t.Sub("d/old.tic").c_str(), t.Sub("d/moved.tic").c_str()); },
       true, "MOVED.TIC", "d/moved.tic"},
      {"deletes", [](const TempDir& t) { unlink(t.Sub("d/old.tic").c_str()); }, false, "OLD.TIC",
       ""},
      {"deletes in the same tick", [](const TempDir& t) { unlink(t.Sub("d/old.tic").c_str()); },
       true, "OLD.TIC", ""},
  };
  // Watched by change events, and not (as on a network file system, where
  // only the directory's time tells).
  for (bool watched : {true, false}) {
    SysCallSwap swap;
    if (!watched) swap->inotify_add_watch = [](int, const char*, uint32_t) -> int { return -1; };
    for (const ForeignChange& c : cases) {
      for (bool after_our_change : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (after_our_change ? ", after a change of ours" : "") +
                     (watched ? "" : ", not watched"));
        TempDir tmp;
        MakeDirs(tmp.Sub("d"));
        WriteFileBytes(tmp.Sub("d/old.tic"), "");
        std::string dir = tmp.path() + "/D\\";
        // The listing is read (the spelling differs from the entry's) ...
        ASSERT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/old.tic"));
        if (after_our_change) {
          // ... and then changed by us, which the kept listing follows.
          dos::DosFile f;
          ASSERT_TRUE(f.Open(dir + "ours.tic", dos::OpenMode::kCreate).ok());
          ASSERT_TRUE(f.Close().ok());
        }
        struct timespec before = DirTime(tmp.Sub("d"));
        c.change(tmp);
        if (c.same_tick) SetDirTime(tmp.Sub("d"), before);
        std::string want =
            *c.expected ? tmp.Sub(c.expected) : tmp.Sub(std::string("d/") + c.lookup);
        EXPECT_EQ(dos::ResolveHostPath(dir + c.lookup).path, want);
        EXPECT_EQ(dos::GetAttributes(dir + c.lookup).ok(), *c.expected != 0);
      }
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
  ASSERT_TRUE(dos::MoveByRename(dir + "A.MSG", dir + "b.msg", dos::Replace::kNo).ok());
  EXPECT_EQ(dos::ResolveHostPath(dir + "B.MSG").path, tmp.Sub("d/b.msg"));
  EXPECT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/A.MSG"));
  EXPECT_EQ(dos::EntryNoCase(tmp.Sub("d"), "B.MSG", dos::LookupFor::kNew), "b.msg");
  ASSERT_TRUE(dos::DeleteFile(dir + "B.MSG").ok());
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
  EXPECT_EQ(dos::MoveByRename(dir + "A.MSG", dir + "B.MSG", dos::Replace::kNo).dos_error(),
            dos::kFileExists);
  EXPECT_EQ(dos::ResolveHostPath(dir + "A.MSG").path, tmp.Sub("d/a.msg"));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("d/b.msg")), "b");
  // A source that vanished is not found, and is not found afterwards.
  unlink(tmp.Sub("d/a.msg").c_str());
  EXPECT_EQ(dos::MoveByRename(dir + "A.MSG", dir + "C.MSG", dos::Replace::kNo).dos_error(),
            dos::kFileNotFound);
  EXPECT_EQ(dos::EntryNoCase(tmp.Sub("d"), "a.msg", dos::LookupFor::kExisting), "");
  EXPECT_FALSE(HostFileExists(tmp.Sub("d/C.MSG")));
}

}  // namespace

namespace {

// A directory that cannot be watched (on a network file system, say) has
// only its time to tell of another program's changes.
TEST(HostPathCache, ALargeBusyDirectoryShowsAnotherProgramsSameTickEntryWithinATick) {
  SysCallSwap swap;
  swap->inotify_add_watch = [](int, const char*, uint32_t) -> int { return -1; };
  TempDir tmp;
  MakeDirs(tmp.Sub("big"));
  for (int i = 0; i < 600; ++i) WriteFileBytes(tmp.Sub("big/" + std::to_string(i) + ".msg"), "");
  std::string dir = tmp.path() + "/BIG\\";
  dos::DosFile f;
  ASSERT_TRUE(f.Open(dir + "ours.msg", dos::OpenMode::kCreate).ok());  // busy: changed by us
  ASSERT_TRUE(f.Close().ok());
  ASSERT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  struct timespec before = DirTime(tmp.Sub("big"));
  WriteFileBytes(tmp.Sub("big/other.msg"), "");  // another program, same tick
  SetDirTime(tmp.Sub("big"), before);
  // Once the tick has passed the entry is found, though the time never moved.
  usleep(50 * 1000);
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.MSG").path, tmp.Sub("big/other.msg"));
}

}  // namespace

namespace {

TEST(HostPathCache, AWatchedDirectoryShowsAnotherProgramsSameTickEntryAtOnce) {
  TempDir tmp;
  MakeDirs(tmp.Sub("big"));
  for (int i = 0; i < 600; ++i) WriteFileBytes(tmp.Sub("big/" + std::to_string(i) + ".msg"), "");
  std::string dir = tmp.path() + "/BIG\\";
  dos::DosFile f;
  ASSERT_TRUE(f.Open(dir + "ours.msg", dos::OpenMode::kCreate).ok());
  ASSERT_TRUE(f.Close().ok());
  ASSERT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  struct timespec before = DirTime(tmp.Sub("big"));
  WriteFileBytes(tmp.Sub("big/other.msg"), "");
  SetDirTime(tmp.Sub("big"), before);
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.MSG").path, tmp.Sub("big/other.msg"));
  // A stamp that our own changes leave alone moves with another program's.
  int64_t stamp = dos::DirectoryStamp(tmp.Sub("big"));
  ASSERT_FALSE(dos::StampMovesWithOwnChanges(stamp));
  ASSERT_TRUE(dos::DeleteFile(dir + "OURS.MSG").ok());
  EXPECT_EQ(dos::DirectoryStamp(tmp.Sub("big")), stamp);
  unlink(tmp.Sub("big/other.msg").c_str());
  EXPECT_NE(dos::DirectoryStamp(tmp.Sub("big")), stamp);
}

TEST(HostPathCache, ADirectoryMadeAgainUnderTheSameNameIsReadAfresh) {
  TempDir tmp;
  MakeDirs(tmp.Sub("d"));
  WriteFileBytes(tmp.Sub("d/old.tic"), "");
  std::string dir = tmp.path() + "/D\\";
  ASSERT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/old.tic"));
  ASSERT_EQ(rename(tmp.Sub("d").c_str(), tmp.Sub("gone").c_str()), 0);
  MakeDirs(tmp.Sub("d"));
  WriteFileBytes(tmp.Sub("d/new.tic"), "");
  EXPECT_EQ(dos::ResolveHostPath(dir + "NEW.TIC").path, tmp.Sub("d/new.tic"));
  EXPECT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/OLD.TIC"));
  std::vector<dos::DirEntry> found =
      dos::FindFilesOrNone(dir + "*.TIC", 0, dos::SearchOrder::kByName);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "new.tic");
}

// The kernel's queue overflowed, or the events could not be read: nothing
// kept is trusted, and the directory is read again.
TEST(HostPathCache, LostEventsAreNeverTakenForNoChange) {
  static bool fail_reading;
  for (bool overflow : {true, false}) {
    SCOPED_TRACE(overflow ? "overflow" : "read fails");
    fail_reading = !overflow;
    TempDir tmp;
    MakeDirs(tmp.Sub("d"));
    WriteFileBytes(tmp.Sub("d/old.tic"), "");
    std::string dir = tmp.path() + "/D\\";
    ASSERT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/old.tic"));
    SysCallSwap swap;
    // The events are read 64 KiB at a time; nothing else here reads so much.
    swap->read = [](int fd, void* buf, size_t n) -> ssize_t {
      if (n != 64 * 1024) return RealSysCalls().read(fd, buf, n);
      char drop[64 * 1024];
      while (RealSysCalls().read(fd, drop, sizeof drop) > 0) {
      }
      if (fail_reading) {
        errno = EIO;
        return -1;
      }
      struct inotify_event head {};
      head.wd = -1;
      head.mask = IN_Q_OVERFLOW;
      std::memcpy(buf, &head, sizeof head);
      return ssize_t(sizeof head);
    };
    WriteFileBytes(tmp.Sub("d/new.tic"), "");
    unlink(tmp.Sub("d/old.tic").c_str());
    struct timespec settled = {1000, 0};
    SetDirTime(tmp.Sub("d"), settled);
    EXPECT_EQ(dos::ResolveHostPath(dir + "NEW.TIC").path, tmp.Sub("d/new.tic"));
    swap.Restore();
    EXPECT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/OLD.TIC"));
  }
}

}  // namespace

namespace {

// A forked child (as in the kill sweeps) must not take its parent's events.
TEST(HostPathCache, AForkedChildLeavesItsParentsEventsAlone) {
  TempDir tmp;
  MakeDirs(tmp.Sub("d"));
  WriteFileBytes(tmp.Sub("d/old.tic"), "");
  std::string dir = tmp.path() + "/D\\";
  ASSERT_EQ(dos::ResolveHostPath(dir + "OLD.TIC").path, tmp.Sub("d/old.tic"));
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = dos::ResolveHostPath(dir + "OLD.TIC").path == tmp.Sub("d/old.tic");
    dos::DosFile f;
    ok = ok && f.Open(dir + "child.tic", dos::OpenMode::kCreate).ok() && f.Close().ok();
    WriteFileBytes(tmp.Sub("d/other.tic"), "");
    ok = ok && dos::ResolveHostPath(dir + "OTHER.TIC").path == tmp.Sub("d/other.tic");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "CHILD.TIC").path, tmp.Sub("d/child.tic"));
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.TIC").path, tmp.Sub("d/other.tic"));
}

}  // namespace

namespace {

// A node as the configurator stores it: upper-cased names over lower-case
// directories, with the change events read at every lookup and per step.
class ResolvedDirectories : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    MakeDirs(tmp.Sub("node/out"));
    WriteFileBytes(tmp.Sub("node/out/a.tic"), "a");
    dos::ReadOutsideChangesPerStep(GetParam());
  }
  void TearDown() override { dos::ReadOutsideChangesPerStep(false); }
  // How the data files spell a name under the node directory.
  std::string Stored(const std::string& relative) const {
    std::string upper = tmp.Sub(relative);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
  TempDir tmp;
};

TEST_P(ResolvedDirectories, ADirectoryRenamedOrRemovedIsResolvedAgain) {
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/a.tic")).path, tmp.Sub("node/out/a.tic"));
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out") + "\\").path, tmp.Sub("node/out/"));
  // Another program moves the directory away and makes one of another
  // spelling in its place.
  ASSERT_EQ(::rename(tmp.Sub("node/out").c_str(), tmp.Sub("node/old").c_str()), 0);
  MakeDirs(tmp.Sub("node/Out"));
  WriteFileBytes(tmp.Sub("node/Out/A.Tic"), "b");
  dos::ExpectOutsideChanges();
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/a.tic")).path, tmp.Sub("node/Out/A.Tic"));
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out") + "\\").path, tmp.Sub("node/Out/"));
  // Removed, and made again exactly as the data files spell it: that wins.
  ASSERT_EQ(std::system(("rm -r '" + tmp.Sub("node/Out") + "'").c_str()), 0);
  MakeDirs(tmp.Sub("NODE/OUT"));
  dos::ExpectOutsideChanges();
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/a.tic")).path, tmp.Sub("NODE/OUT/A.TIC"));
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out") + "\\").path, tmp.Sub("NODE/OUT/"));
}

TEST_P(ResolvedDirectories, AnotherProgramsFileIsSeenByTheNextLookupThatNeedsIt) {
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/a.tic")).path, tmp.Sub("node/out/a.tic"));
  // A file another program made: a name expected to exist is looked for in
  // the events, and a search reads them.
  WriteFileBytes(tmp.Sub("node/out/b.tic"), "b");
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/b.tic")).path, tmp.Sub("node/out/b.tic"));
  WriteFileBytes(tmp.Sub("node/out/c.tic"), "c");
  std::vector<std::string> found;
  for (const dos::DirEntry& e : dos::FindFilesOrNone(Stored("node/out") + "\\*.TIC", 0))
    found.push_back(e.name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a.tic", "b.tic", "c.tic"}));
  // One that another program renamed is seen under its new spelling by the
  // next step.
  ASSERT_EQ(::rename(tmp.Sub("node/out/a.tic").c_str(), tmp.Sub("node/out/A.TIC").c_str()), 0);
  dos::ExpectOutsideChanges();
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/a.tic")).path, tmp.Sub("node/out/A.TIC"));
  // Our own changes are seen at once.
  ASSERT_TRUE(dos::RenameFile(Stored("node/out/b.tic"), Stored("node/out/d.tic")).ok());
  EXPECT_EQ(dos::ResolveHostPath(Stored("node/out/d.tic")).path, tmp.Sub("node/out/D.TIC"));
  EXPECT_TRUE(HostFileExists(tmp.Sub("node/out/D.TIC")));
}

INSTANTIATE_TEST_SUITE_P(EventsRead, ResolvedDirectories, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& tested) {
                           return std::string(tested.param ? "PerStep" : "AtEveryLookup");
                         });

}  // namespace
