// One run at a time per data directory, shown with real processes: two
// runs started together share the inbound without losing or doubling
// anything, --no-wait leaves at once, and a killed holder never blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/small_node.h"

namespace {

class RunLockTest : public SmallNodeTest {
 protected:
  // Holds the node's run lock in this test process.
  int HoldLock() {
    int fd = ::open(node.Sub("FERRO.LCK").c_str(), O_RDWR | O_CREAT, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
  }
  std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(("cd '" + node.dir() + "' && { " + command + "; } 2>&1").c_str(), "r");
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
  }
};

TEST_F(RunLockTest, TwoRunsStartedTogetherImportEveryFileOnceAndSendEveryMessage) {
  node.config.HubMode = true;
  node.areas[2].Downlinks[0] = ParseAddress("2:250/200");
  const int kTics = 500;
  for (int i = 0; i < kTics; ++i) {
    std::string file = "F" + std::to_string(i) + ".ZIP";
    Tic("T" + std::to_string(i) + ".TIC",
        "Area PASSTHRU\r\nFile " + file + "\r\nDesc File " + std::to_string(i) +
            "\r\nFrom 2:250/7\r\n",
        file, "file " + std::to_string(i));
  }
  node.WriteDataFiles();
  const std::string ferro = "LC_ALL=C '" + FerroBinary() + "'";
  std::string out = Shell("(" + ferro + " > one.out 2>&1; echo \"one:$?\") & (" + ferro +
                          " > two.out 2>&1; echo \"two:$?\") & wait");
  EXPECT_TRUE(Has(out, "one:0")) << out;
  EXPECT_TRUE(Has(out, "two:0")) << out;
  std::string both = ReadFileBytes(node.Sub("one.out")) + ReadFileBytes(node.Sub("two.out"));
  EXPECT_TRUE(Has(both, "Waiting for another Ferro run in this directory to finish...")) << both;

  EXPECT_TRUE(In().empty());
  std::vector<std::string> passed = ListDir(node.Sub("PASS"));
  ASSERT_EQ(passed.size(), size_t(kTics) + 1);  // and FILES.LST
  std::string listing = ReadFileBytes(node.Sub("PASS/FILES.LST"));
  for (int i = 0; i < kTics; ++i) {
    std::string entry = "F" + std::to_string(i) + ".ZIP ";
    size_t first = listing.find(entry);
    ASSERT_NE(first, std::string::npos) << entry;
    EXPECT_EQ(listing.find(entry, first + 1), std::string::npos) << entry << " listed twice";
  }
  EXPECT_EQ(ListDir(node.Sub("NETMAIL")).size(), size_t(2 * kTics));
  EXPECT_EQ(ListDir(node.Sub("OUT")).size(), size_t(kTics));
  EXPECT_FALSE(Has(both, "Error Saving")) << both;
}

TEST_F(RunLockTest, NoWaitLeavesAtOnceWithCode75AndTouchesNothing) {
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  int fd = HoldLock();
  RunResult r = Run({"--no-wait"});
  EXPECT_EQ(r.exit_code, 75) << r.out;
  EXPECT_TRUE(Has(r.out, "Another Ferro run is going in this directory; not waiting")) << r.out;
  EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  EXPECT_FALSE(HostFileExists(node.Sub("WORK")));
  EXPECT_FALSE(HostFileExists(node.Sub("FERRO.LOG")));
  ::close(fd);  // the lock goes with its file

  r = Run({"--no-wait"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(In().empty());
}

// SEND asks its questions first, and takes the lock only to send.
TEST_F(RunLockTest, SendTakesTheLockOnceItsQuestionsAreAnswered) {
  WriteFileBytes(node.Sub("NEW.ZIP"), "new");
  int fd = HoldLock();
  RunResult r = Run({"--no-wait", "SEND", "-FNEW.ZIP", "-AFDNTEST", "-DNew", "-S2:250/200"});
  EXPECT_EQ(r.exit_code, 75) << r.out;
  EXPECT_TRUE(Has(r.out, "Description: New\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "Sending File To")) << r.out;
  EXPECT_TRUE(ListDir(node.Sub("OUT")).empty());
  ::close(fd);
  r = Run({"--no-wait", "SEND", "-FNEW.ZIP", "-AFDNTEST", "-DNew", "-S2:250/200"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ListDir(node.Sub("OUT")).size(), 1u);
}

TEST_F(RunLockTest, ALockLeftByAKilledRunNeverBlocks) {
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open(node.Sub("FERRO.LCK").c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    ::pause();
    ::_exit(0);
  }
  // Wait until the child holds the lock, then kill it the hard way.
  for (int i = 0; i < 200; ++i) {
    int fd = ::open(node.Sub("FERRO.LCK").c_str(), O_RDWR | O_CREAT, 0644);
    bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (taken) break;
    ::usleep(10000);
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  RunResult r = Run({"--no-wait"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(In().empty());
}

}  // namespace
