/*
 * Runs the DOS file calls against real files in a temporary directory and checks the DOS error
 * numbers, the returned values and what is left on the host. Failures a healthy disk does not give
 * on demand, such as a full disk or a second device, come from replacing one entry of the system
 * call table through SysCallSwap. The replacement goes in after the files a case needs are made,
 * and where the host is looked at afterwards, Restore comes first. Results are kept in a local so
 * they can be checked once the real calls are back.
 */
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

// A failed search becomes a list of one "failed: ..." string, so comparing it with expected names
// fails and prints the error text instead of reading a result that holds no value.
std::vector<std::string> Names(const Result<std::vector<dos::DirEntry>>& entries) {
  std::vector<std::string> names;
  if (!entries) return {"failed: " + entries.error().text};
  for (const auto& e : *entries) names.push_back(e.name);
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
  // Mask 0 leaves out both the hidden file and the directory. kAttrHidden (0x02) adds only the
  // first, while kAttrAnyFile (0x3F) contains 0x02 and 0x10 and so adds both; c.zip fails the
  // pattern under every mask.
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
  // The first element is the access time and the second the modification time. Z.TIC gets 1000
  // seconds and A.TIC 2000, so age order is the reverse of name order and a search that ignored
  // its order argument would fail here.
  struct timespec times[2] = {{1000, 0}, {1000, 0}};
  utimensat(AT_FDCWD, tmp.Sub("Z.TIC").c_str(), times, 0);
  times[0].tv_sec = times[1].tv_sec = 2000;
  utimensat(AT_FDCWD, tmp.Sub("A.TIC").c_str(), times, 0);
  EXPECT_EQ(Names(dos::FindFiles(tmp.path() + "/*.TIC", 0, dos::SearchOrder::kOldestFirst)),
            (std::vector<std::string>{"Z.TIC", "A.TIC"}));
}

// The names alone, with no look at each entry: hidden names left out, a
// directory of a matching name found.
int g_stats = 0;

TEST(FindNames, FindsTheNamesAMatchingSearchWouldWithoutLookingAtEach) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("2.msg"), "");
  WriteFileBytes(tmp.Sub("10.MSG"), "");
  WriteFileBytes(tmp.Sub(".3.msg"), "");
  WriteFileBytes(tmp.Sub("4.txt"), "");
  MakeDirs(tmp.Sub("5.MSG"));
  // Makes 40 names, 100.msg to 139.msg. With 2.msg, 10.MSG and the directory 5.MSG that is the 43
  // expected below; .3.msg is hidden and 4.txt does not match. One look per entry would therefore
  // far exceed the limit of 10.
  for (int n = 100; n < 140; ++n) WriteFileBytes(tmp.Sub(std::to_string(n) + ".msg"), "");
  const std::string pattern = tmp.path() + "\\*.MSG";
  SysCallSwap swap;
  g_stats = 0;
  // Both replacements pass the call on to the host and only count it, so the search behaves as
  // usual. They capture nothing, which is why the count is a global, set to 0 just before.
  swap->stat = [](const char* path, struct stat* st) {
    ++g_stats;
    return ::stat(path, st);
  };
  swap->lstat = [](const char* path, struct stat* st) {
    ++g_stats;
    return ::lstat(path, st);
  };
  Result<std::vector<std::string>> names = dos::FindNames(pattern);
  const int stats = g_stats;
  swap.Restore();
  ASSERT_TRUE(names.ok()) << names.error().text;
  ASSERT_EQ(names->size(), 43u);
  // Names are ordered by character, not by number: "10.MSG" precedes "100.msg" because "." sorts
  // before "0", and "2.msg" comes after all the names that start with 1.
  EXPECT_EQ(std::vector<std::string>(names->begin(), names->begin() + 2),
            (std::vector<std::string>{"10.MSG", "100.msg"}));
  EXPECT_EQ(std::vector<std::string>(names->end() - 2, names->end()),
            (std::vector<std::string>{"2.msg", "5.MSG"}));
  // The directory's own looks as it is resolved and read, none per entry.
  EXPECT_LT(stats, 10);

  Result<std::vector<std::string>> missing = dos::FindNames(tmp.path() + "/nowhere/*.MSG");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.dos_error(), dos::kPathNotFound);
}

TEST(FindFiles, AMissingDirectoryIsPathNotFound) {
  TempDir tmp;
  // The second spelling differs in separator and case, and must end in the same error as the
  // first.
  for (const std::string& pattern : {tmp.path() + "/nowhere/*.*", tmp.path() + "\\NOWHERE\\*.*"}) {
    Result<std::vector<dos::DirEntry>> found = dos::FindFiles(pattern, 0);
    ASSERT_FALSE(found.ok()) << pattern;
    EXPECT_EQ(found.dos_error(), dos::kPathNotFound) << pattern;
    EXPECT_TRUE(dos::FindFilesOrNone(pattern, 0).empty()) << pattern;
  }
}

TEST(FindFiles, NothingMatchingIsAnEmptyListNotAFailure) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("A.ZIP"), "");
  Result<std::vector<dos::DirEntry>> found = dos::FindFiles(tmp.path() + "/*.TIC", 0);
  ASSERT_TRUE(found.ok()) << found.error().text;
  EXPECT_TRUE(found->empty());
}

TEST(FindFiles, ADirectoryThatCannotBeReadIsItsHostFailure) {
  TempDir tmp;
  MakeDirs(tmp.Sub("in"));
  SysCallSwap swap;
  swap->opendir = [](const char*) -> DIR* {
    errno = EACCES;
    return nullptr;
  };
  Result<std::vector<dos::DirEntry>> found = dos::FindFiles(tmp.Sub("in") + "/*.TIC", 0);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.dos_error(), dos::kAccessDenied);
  // EACCES and EPERM both become DOS error 5, so the host's own wording has to survive in the text
  // to tell which one occurred.
  EXPECT_NE(found.error().text.find("Permission denied"), std::string::npos) << found.error().text;
}

TEST(Attributes, HiddenIsALeadingDotAndReadOnlyIsNoOwnerWrite) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub(".profile"), "");
  WriteFileBytes(tmp.Sub("locked.dat"), "");
  // Deleting on a POSIX host depends on the directory's permissions, not the file's, so unlink
  // alone would remove this file. The refusal expected below has to come from a look at the
  // read-only attribute.
  chmod(tmp.Sub("locked.dat").c_str(), 0444);
  Result<uint8_t> a = dos::GetAttributes(tmp.Sub(".profile"));
  ASSERT_TRUE(a.ok());
  EXPECT_TRUE(*a & dos::kAttrHidden);
  EXPECT_FALSE(*a & dos::kAttrReadOnly);
  a = dos::GetAttributes(tmp.Sub("locked.dat"));
  ASSERT_TRUE(a.ok());
  EXPECT_TRUE(*a & dos::kAttrReadOnly);
  // DOS cannot delete or overwrite a read-only file, and neither do we.
  EXPECT_EQ(dos::DeleteFile(tmp.Sub("locked.dat")).dos_error(), dos::kAccessDenied);
  dos::DosFile f;
  EXPECT_EQ(f.Open(tmp.Sub("locked.dat"), dos::OpenMode::kCreate).dos_error(), dos::kAccessDenied);
  EXPECT_TRUE(HostFileExists(tmp.Sub("locked.dat")));
}

TEST(DosFile, ReportsDosErrors) {
  TempDir tmp;
  MakeDirs(tmp.Sub("adir"));
  dos::DosFile f;
  EXPECT_EQ(f.Open(tmp.Sub("missing.dat"), dos::OpenMode::kRead).dos_error(), dos::kFileNotFound);
  // The host's open gives ENOENT both for a missing file and for a missing directory on the way to
  // it; DOS tells them apart as 2 and 3.
  EXPECT_EQ(f.Open(tmp.Sub("nodir/missing.dat"), dos::OpenMode::kRead).dos_error(),
            dos::kPathNotFound);
  // A POSIX host lets a directory be opened for reading, so this refusal cannot be left to open
  // itself.
  EXPECT_EQ(f.Open(tmp.Sub("adir"), dos::OpenMode::kRead).dos_error(), dos::kAccessDenied);
  EXPECT_EQ(f.Open("Q:\\X.DAT", dos::OpenMode::kRead).dos_error(), dos::kInvalidDrive);
  char c;
  // Every Open above failed, so f still holds no descriptor.
  EXPECT_EQ(f.Read(&c, 1).dos_error(), dos::kFileNotOpen);
}

TEST(DosFile, AFailingWriteIsADiskWriteError) {
  TempDir tmp;
  dos::DosFile f;
  ASSERT_TRUE(f.Open(tmp.Sub("x.dat"), dos::OpenMode::kCreate).ok());
  SysCallSwap swap;
  // Replaced only after Open, so the file really exists and the write alone fails.
  swap->write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  Status rc = f.Write("abc");
  swap.Restore();
  EXPECT_EQ(rc.dos_error(), dos::kDiskWriteError);
}

TEST(CreateUniqueFile, NeverReplacesAnExistingFile) {
  TempDir tmp;
  Result<dos::UniqueFile> a = dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp");
  Result<dos::UniqueFile> b = dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->name, b->name);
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
  Result<dos::UniqueFile> rc = dos::CreateUniqueFile(tmp.path() + "/", "t", ".tmp");
  swap.Restore();
  EXPECT_EQ(rc.dos_error(), dos::kTooManyOpenFiles);
  EXPECT_TRUE(ListDir(tmp.path()).empty());
}

TEST(MoveByRename, WithoutReplaceAnExistingTargetStays) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a"), "new");
  WriteFileBytes(tmp.Sub("b"), "old");
  EXPECT_EQ(dos::MoveByRename(tmp.Sub("a"), tmp.Sub("b"), dos::Replace::kNo).dos_error(),
            dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "old");
  // Succeeds only if the refused move left "a" in place, so this also checks that the source
  // survived.
  EXPECT_TRUE(dos::MoveByRename(tmp.Sub("a"), tmp.Sub("b"), dos::Replace::kYes).ok());
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "new");
}

TEST(LinkFile, GivesTheFileASecondNameAndNeverReplacesOne) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  WriteFileBytes(tmp.Sub("game.zip"), "zip");
  WriteFileBytes(tmp.Sub("out/OLD.ZIP"), "old");
  ASSERT_TRUE(dos::LinkFile(tmp.Sub("GAME.ZIP"), tmp.Sub("OUT/GAME.ZIP")).ok());
  Result<dos::FileIdentity> id_a = dos::GetFileIdentity(tmp.Sub("game.zip"));
  Result<dos::FileIdentity> id_b = dos::GetFileIdentity(tmp.Sub("out/GAME.ZIP"));
  ASSERT_TRUE(id_a.ok() && id_b.ok());
  EXPECT_EQ(id_a->inode, id_b->inode);
  // The existing entry is OLD.ZIP. On a case-sensitive host link would accept old.zip as a new
  // name, so the clash must be found without regard to case.
  EXPECT_EQ(dos::LinkFile(tmp.Sub("game.zip"), tmp.Sub("out/old.zip")).dos_error(),
            dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/OLD.ZIP")), "old");
  EXPECT_EQ(dos::LinkFile(tmp.Sub("none.zip"), tmp.Sub("out/NONE.ZIP")).dos_error(),
            dos::kFileNotFound);
}

TEST(LinkFile, AnotherFileSystemIsNotSameDevice) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a"), "a");
  SysCallSwap swap;
  swap->link = [](const char*, const char*) -> int {
    errno = EXDEV;
    return -1;
  };
  Status rc = dos::LinkFile(tmp.Sub("a"), tmp.Sub("b"));
  swap.Restore();
  EXPECT_EQ(rc.dos_error(), dos::kNotSameDevice);
  EXPECT_FALSE(HostFileExists(tmp.Sub("b")));
}

TEST(ErrnoTable, MapsToDosNumbers) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},   {EPERM, 5},
      {EBADF, 6},  {EXDEV, 17},  {EROFS, 150}, {ENOSPC, 101},
  };
  for (auto [err, code] : cases) EXPECT_EQ(dos::Number(dos::FromErrno(err)), code) << err;
  // EIO does not say which way the data was going, so the operation passed in chooses between the
  // read and the write error.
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
  // A failed ASSERT leaves only this function, not the test that called it.
  ASSERT_EQ(symlink(tmp.Sub("OUTSIDE.DAT").c_str(), tmp.Sub("WORK/LINK").c_str()), 0);
  // UP points back to the directory that holds WORK. A walk that followed it would reach
  // OUTSIDE.DAT and come round to WORK again.
  ASSERT_EQ(symlink(tmp.path().c_str(), tmp.Sub("WORK/.unpack.x/UP").c_str()), 0);
}

TEST(DirectoryTree, SizeCountsEveryRegularFileBelowAndNoLink) {
  TempDir tmp;
  MakeTree(tmp);
  Result<uint64_t> bytes = dos::DirectoryTreeSize(tmp.path() + "\\WORK\\");
  ASSERT_TRUE(bytes.ok());
  // 100 + 20 + 3000 bytes; following LINK would add another 5000.
  EXPECT_EQ(*bytes, 3120u);
  EXPECT_EQ(dos::DirectoryTreeSize(tmp.path() + "\\NOWHERE\\").dos_error(), dos::kPathNotFound);
}

TEST(DirectoryTree, EmptyingRemovesEverythingInsideButNothingALinkNames) {
  TempDir tmp;
  MakeTree(tmp);
  EXPECT_TRUE(dos::EmptyDirectory(tmp.path() + "\\WORK\\").ok());
  EXPECT_TRUE(ListDir(tmp.Sub("WORK")).empty());
  EXPECT_EQ(ReadFileBytes(tmp.Sub("OUTSIDE.DAT")), std::string(5000, 'o'));
}

}  // namespace
