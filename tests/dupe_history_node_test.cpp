// The dupe history on a node laid out as a sysop lays one out
// (tests/support/sysop_node.h): an empty DUPES.DB, and a row that a full
// data directory would not take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kUploadTic = UplinkTic("FDNTEST", "UPLOAD.TXT");

// The whole node moved onto a small file system mounted over its
// directory for the test's lifetime (root only: CI runs as root, where a
// refused mount fails).
class NodeOnSmallDisk {
 public:
  NodeOnSmallDisk(const std::string& dir, int kilobytes) : dir_(dir) {
    const std::string staging = dir + ".staging";
    mounted_ = std::system(("mkdir '" + staging + "' && cp -a '" + dir + "/.' '" + staging +
                            "/' && mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                            "k,mode=0777 tmpfs '" + dir + "'")
                               .c_str()) == 0;
    if (mounted_ && std::system(("cp -a '" + staging + "/.' '" + dir + "/'").c_str()) != 0)
      ADD_FAILURE() << "copy onto " << dir;
    (void)std::system(("rm -rf '" + staging + "'").c_str());
  }
  ~NodeOnSmallDisk() {
    if (mounted_ && std::system(("umount '" + dir_ + "'").c_str()) != 0) ADD_FAILURE() << dir_;
  }
  bool mounted() const { return mounted_; }

  // Fills the disk with one file, then gives `pages` pages of it back.
  void FillLeaving(int pages) {
    const std::string filler = dir_ + "/FILLER";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    off_t size = 0;
    while (::write(fd, block.data(), block.size()) == ssize_t(block.size())) size += 4096;
    ASSERT_EQ(::ftruncate(fd, size > pages * 4096 ? size - pages * 4096 : 0), 0);
    ::close(fd);
  }
  void Empty() { (void)std::remove((dir_ + "/FILLER").c_str()); }

 private:
  std::string dir_;
  bool mounted_ = false;
};

std::string ArrivedAgain(SysopNode& node, const std::string& tic_name) {
  node.Tic(tic_name, kUploadTic, "UPLOAD.TXT", "upload bytes");
  return tic_name;
}

// The disk of the data directory fills up: runs that cannot begin leave
// the TIC where it is; the first that moves the file but cannot write its
// row in the history keeps the row in the import's journal record, and a
// run with room writes it, so the same file sent again is caught. Before,
// the row was told lost and never written: the duplicate went in again.
TEST(DupeHistoryNode, ARowAFullDiskDidNotTakeIsWrittenOnceThereIsRoom) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  SysopNode node;
  node.Import();
  node.WriteSettings("[dupes]\ncheck = true\n");
  NodeOnSmallDisk disk(node.dir(), 4096);
  ASSERT_TRUE(disk.mounted());
  std::vector<std::string> earlier = kUploadTic;
  earlier[1] = "File EARLIER.TXT";
  node.Tic("E.TIC", earlier, "EARLIER.TXT", "earlier bytes");
  RunResult made = node.Run();
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;  // a history with one row

  ArrivedAgain(node, "A.TIC");
  const std::string in_area = node.util().file_path + "/UPLOAD.TXT";
  // One page more each time, until a run gets as far as the move.
  int pages = 0;
  for (; pages < 64 && !HostFileExists(in_area); ++pages) {
    disk.FillLeaving(pages);
    RunResult r = node.Run();
    if (HostFileExists(in_area)) break;
    EXPECT_NE(r.exit_code, 0) << r.out;
    EXPECT_EQ(node.In(), (std::vector<std::string>{"A.TIC", "UPLOAD.TXT"})) << r.out;
  }
  ASSERT_TRUE(HostFileExists(in_area)) << node.Log();
  const std::string log = node.Log();
  EXPECT_TRUE(Has(log, "Dupe History    : " + node.dir() + "/DUPES.DB: ")) << log;
  EXPECT_TRUE(Has(log, "Left for Next Run: A.TIC - not in the dupe history")) << log;
  EXPECT_FALSE(ListDir(node.Sub("JOURNAL")).empty());

  disk.Empty();
  RunResult room = node.Run();
  EXPECT_EQ(room.exit_code, 0) << room.out << room.err;
  EXPECT_TRUE(Has(node.Log(), "Resuming        : A.TIC")) << node.Log();
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << room.out;

  ArrivedAgain(node, "B.TIC");
  RunResult again = node.Run();
  EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_TRUE(Has(node.Log(), "Duplicate File  : UPLOAD.TXT - FDNTEST took it")) << node.Log();
  EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"B.TIC", "UPLOAD.TXT"}));
}

// An empty DUPES.DB is a history whose contents are lost (a truncation, a
// file system's repair after a crash): taken as an empty history it would
// let every recent file in again. It stops the run before any TIC, with a
// line on the console and in the log, and is kept as it is; once the sysop
// deletes it, the next run makes a new one. Before, it was taken as an
// empty history without a word.
TEST(DupeHistoryNode, AnEmptyHistoryStopsTheRunUntilItIsDeleted) {
  SysopNode node;
  node.Import();
  node.WriteSettings("[dupes]\ncheck = true\n");
  ArrivedAgain(node, "A.TIC");
  RunResult first = node.Run();
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  // Made whole under a temporary name: nothing of that is left.
  for (const std::string& name : ListDir(node.dir()))
    EXPECT_NE(name.rfind("~ferro", 0), 0u) << name;

  WriteFileBytes(node.Sub("DUPES.DB"), "");
  std::vector<std::string> other = kUploadTic;
  other[1] = "File OTHER.TXT";
  node.Tic("B.TIC", other, "OTHER.TXT", "other bytes");
  RunResult refused = node.Run();
  EXPECT_EQ(refused.exit_code, 1) << refused.out << refused.err;
  const std::string line = "Dupe History    : " + node.dir() + "/DUPES.DB: empty: ";
  EXPECT_TRUE(Has(refused.out, line)) << refused.out;
  EXPECT_TRUE(Has(node.Log(), line)) << node.Log();
  EXPECT_EQ(node.In(), (std::vector<std::string>{"B.TIC", "OTHER.TXT"}));
  EXPECT_EQ(ReadFileBytes(node.Sub("DUPES.DB")), "");

  ASSERT_EQ(std::remove(node.Sub("DUPES.DB").c_str()), 0);
  RunResult anew = node.Run();
  EXPECT_EQ(anew.exit_code, 0) << anew.out << anew.err;
  EXPECT_TRUE(node.In().empty()) << anew.out;
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/OTHER.TXT")) << anew.out;
  EXPECT_GT(ReadFileBytes(node.Sub("DUPES.DB")).size(), 0u);
}

}  // namespace
