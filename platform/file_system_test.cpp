#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/syscalls.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::vector<std::string> Names(const std::vector<dos::DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(FindFiles, SelectsByPatternAndAttributeMaskInNameOrder) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("b.tic"), "");
  WriteFileBytes(tmp.Sub("A.TIC"), "");
  WriteFileBytes(tmp.Sub(".hidden.tic"), "");
  MakeDirs(tmp.Sub("dir.tic"));
  WriteFileBytes(tmp.Sub("c.zip"), "");
  std::string pattern = tmp.path() + "\\*.TIC";
  EXPECT_EQ(Names(dos::FindFiles(pattern, 0)), (std::vector<std::string>{"A.TIC", "b.tic"}));
  EXPECT_EQ(Names(dos::FindFiles(pattern, dos::kAttrHidden)),
            (std::vector<std::string>{".hidden.tic", "A.TIC", "b.tic"}));
  EXPECT_EQ(Names(dos::FindFiles(pattern, dos::kAttrAnyFile)),
            (std::vector<std::string>{".hidden.tic", "A.TIC", "b.tic", "dir.tic"}));
}

TEST(FindFiles, OldestFirstOrdersByModificationTime) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("Z.TIC"), "");
  WriteFileBytes(tmp.Sub("A.TIC"), "");
  struct timespec times[2] = {{1000, 0}, {1000, 0}};
  utimensat(AT_FDCWD, tmp.Sub("Z.TIC").c_str(), times, 0);
  times[0].tv_sec = times[1].tv_sec = 2000;
  utimensat(AT_FDCWD, tmp.Sub("A.TIC").c_str(), times, 0);
  EXPECT_EQ(Names(dos::FindFiles(tmp.path() + "/*.TIC", 0, dos::SearchOrder::kOldestFirst)),
            (std::vector<std::string>{"Z.TIC", "A.TIC"}));
}

TEST(FindFiles, AMissingDirectoryIsPathNotFound) {
  TempDir tmp;
  int error = 0;
  EXPECT_TRUE(
      dos::FindFiles(tmp.path() + "/nowhere/*.*", 0, dos::SearchOrder::kByName, &error).empty());
  EXPECT_EQ(error, dos::kPathNotFound);
}

TEST(Attributes, HiddenIsALeadingDotAndReadOnlyIsNoOwnerWrite) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub(".profile"), "");
  WriteFileBytes(tmp.Sub("locked.dat"), "");
  chmod(tmp.Sub("locked.dat").c_str(), 0444);
  uint8_t a = 0;
  ASSERT_EQ(dos::GetAttributes(tmp.Sub(".profile"), &a), 0);
  EXPECT_TRUE(a & dos::kAttrHidden);
  EXPECT_FALSE(a & dos::kAttrReadOnly);
  ASSERT_EQ(dos::GetAttributes(tmp.Sub("locked.dat"), &a), 0);
  EXPECT_TRUE(a & dos::kAttrReadOnly);
  // DOS cannot delete or overwrite a read-only file, and neither do we.
  EXPECT_EQ(dos::DeleteFile(tmp.Sub("locked.dat")), dos::kAccessDenied);
  dos::DosFile f;
  EXPECT_EQ(f.Open(tmp.Sub("locked.dat"), dos::OpenMode::kCreate), dos::kAccessDenied);
  EXPECT_TRUE(HostFileExists(tmp.Sub("locked.dat")));
}

TEST(DosFile, ReportsDosErrors) {
  TempDir tmp;
  MakeDirs(tmp.Sub("adir"));
  dos::DosFile f;
  EXPECT_EQ(f.Open(tmp.Sub("missing.dat"), dos::OpenMode::kRead), dos::kFileNotFound);
  EXPECT_EQ(f.Open(tmp.Sub("nodir/missing.dat"), dos::OpenMode::kRead), dos::kPathNotFound);
  EXPECT_EQ(f.Open(tmp.Sub("adir"), dos::OpenMode::kRead), dos::kAccessDenied);
  EXPECT_EQ(f.Open("Q:\\X.DAT", dos::OpenMode::kRead), dos::kInvalidDrive);
  size_t got = 0;
  char c;
  EXPECT_EQ(f.Read(&c, 1, &got), dos::kFileNotOpen);
}

TEST(DosFile, AFailingWriteIsADiskWriteError) {
  TempDir tmp;
  dos::DosFile f;
  ASSERT_EQ(f.Open(tmp.Sub("x.dat"), dos::OpenMode::kCreate), 0);
  SysCallSwap swap;
  swap->write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  int rc = f.Write("abc");
  swap.Restore();
  EXPECT_EQ(rc, dos::kDiskWriteError);
}

TEST(CreateUniqueFile, NeverReplacesAnExistingFile) {
  TempDir tmp;
  dos::DosFile a, b;
  std::string name_a, name_b;
  ASSERT_EQ(dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp", &a, &name_a), 0);
  ASSERT_EQ(dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp", &b, &name_b), 0);
  EXPECT_NE(name_a, name_b);
  EXPECT_EQ(ListDir(tmp.path()).size(), 2u);
}

TEST(CreateUniqueFile, AFileThatCannotBeOpenedIsNotLeftBehind) {
  TempDir tmp;
  // Out of handles: the file is made and opened in one call, which fails.
  SysCallSwap swap;
  swap->open = [](const char*, int, mode_t) -> int {
    errno = EMFILE;
    return -1;
  };
  dos::DosFile f;
  std::string name;
  int rc = dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp", &f, &name);
  swap.Restore();
  EXPECT_EQ(rc, dos::kTooManyOpenFiles);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(ListDir(tmp.path()).empty());
}

TEST(MoveByRename, WithoutReplaceAnExistingTargetStays) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a"), "new");
  WriteFileBytes(tmp.Sub("b"), "old");
  EXPECT_EQ(dos::MoveByRename(tmp.Sub("a"), tmp.Sub("b"), dos::Replace::kNo), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "old");
  EXPECT_EQ(dos::MoveByRename(tmp.Sub("a"), tmp.Sub("b"), dos::Replace::kYes), 0);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "new");
}

TEST(LinkFile, GivesTheFileASecondNameAndNeverReplacesOne) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  WriteFileBytes(tmp.Sub("game.zip"), "zip");
  WriteFileBytes(tmp.Sub("out/OLD.ZIP"), "old");
  ASSERT_EQ(dos::LinkFile(tmp.Sub("GAME.ZIP"), tmp.Sub("OUT/GAME.ZIP")), 0);
  uint64_t dev_a, ino_a, dev_b, ino_b;
  ASSERT_EQ(dos::GetFileIdentity(tmp.Sub("game.zip"), &dev_a, &ino_a), 0);
  ASSERT_EQ(dos::GetFileIdentity(tmp.Sub("out/GAME.ZIP"), &dev_b, &ino_b), 0);
  EXPECT_EQ(ino_a, ino_b);
  EXPECT_EQ(dos::LinkFile(tmp.Sub("game.zip"), tmp.Sub("out/old.zip")), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/OLD.ZIP")), "old");
  EXPECT_EQ(dos::LinkFile(tmp.Sub("none.zip"), tmp.Sub("out/NONE.ZIP")), dos::kFileNotFound);
}

TEST(LinkFile, AnotherFileSystemIsNotSameDevice) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a"), "a");
  SysCallSwap swap;
  swap->link = [](const char*, const char*) -> int {
    errno = EXDEV;
    return -1;
  };
  int rc = dos::LinkFile(tmp.Sub("a"), tmp.Sub("b"));
  swap.Restore();
  EXPECT_EQ(rc, dos::kNotSameDevice);
  EXPECT_FALSE(HostFileExists(tmp.Sub("b")));
}

TEST(ErrnoTable, MapsToDosNumbers) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},   {EPERM, 5},
      {EBADF, 6},  {EXDEV, 17},  {EROFS, 150}, {ENOSPC, 101},
  };
  for (auto [err, code] : cases) EXPECT_EQ(dos::FromErrno(err), code) << err;
  EXPECT_EQ(dos::FromErrno(EIO, dos::IoOp::kRead), dos::kDiskReadError);
  EXPECT_EQ(dos::FromErrno(EIO, dos::IoOp::kWrite), dos::kDiskWriteError);
}

// A tree as an archiver may leave it in WORK: hidden names, nested
// directories, a link to a file outside that must neither count nor go.
void MakeTree(const TempDir& tmp) {
  MakeDirs(tmp.Sub("WORK/.unpack.x/deep/er"));
  WriteFileBytes(tmp.Sub("WORK/A.TXT"), std::string(100, 'a'));
  WriteFileBytes(tmp.Sub("WORK/.hidden"), std::string(20, 'h'));
  WriteFileBytes(tmp.Sub("WORK/.unpack.x/deep/er/B.DAT"), std::string(3000, 'b'));
  WriteFileBytes(tmp.Sub("OUTSIDE.DAT"), std::string(5000, 'o'));
  ASSERT_EQ(symlink(tmp.Sub("OUTSIDE.DAT").c_str(), tmp.Sub("WORK/LINK").c_str()), 0);
  ASSERT_EQ(symlink(tmp.path().c_str(), tmp.Sub("WORK/.unpack.x/UP").c_str()), 0);
}

TEST(DirectoryTree, SizeCountsEveryRegularFileBelowAndNoLink) {
  TempDir tmp;
  MakeTree(tmp);
  uint64_t bytes = 0;
  EXPECT_EQ(dos::DirectoryTreeSize(tmp.path() + "\\WORK\\", &bytes), 0);
  EXPECT_EQ(bytes, 3120u);
  EXPECT_EQ(dos::DirectoryTreeSize(tmp.path() + "\\NOWHERE\\", &bytes), dos::kPathNotFound);
}

TEST(DirectoryTree, EmptyingRemovesEverythingInsideButNothingALinkNames) {
  TempDir tmp;
  MakeTree(tmp);
  EXPECT_EQ(dos::EmptyDirectory(tmp.path() + "\\WORK\\"), 0);
  EXPECT_TRUE(ListDir(tmp.Sub("WORK")).empty());
  EXPECT_EQ(ReadFileBytes(tmp.Sub("OUTSIDE.DAT")), std::string(5000, 'o'));
}

}  // namespace
