#include "platform/busy_flag.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(BusyFlag, IsHeldByOneTakerAtATimeAndGoesWithItsHolder) {
  TempDir tmp;
  const std::string path = tmp.Sub("00fa0065.bsy");
  {
    Result<dos::BusyFlag> first = dos::TryBusyFlag(path);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(ReadFileBytes(path), "ferro " + std::to_string(getpid()) + "\n");
    Result<dos::BusyFlag> second = dos::TryBusyFlag(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().dos_error, dos::kFileExists);
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{"00fa0065.bsy"}) << "no temporary left";
  }
  EXPECT_FALSE(HostFileExists(path));
  Result<dos::BusyFlag> again = dos::TryBusyFlag(path);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Release());
  EXPECT_FALSE(HostFileExists(path));
}

TEST(BusyFlag, OnlyAFlagNamingAnEndedFerroIsLeftByOne) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  TempDir tmp;
  const struct {
    std::string text;
    bool left;
  } cases[] = {
      {"ferro " + std::to_string(child) + "\n", true},
      {"ferro " + std::to_string(getpid()) + "\n", false},  // still running
      {" " + std::to_string(child) + "\n", false},          // another program's
      {std::to_string(child) + "\n", false},
      {"ferro " + std::to_string(child), false},  // not whole
      {"ferro x\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    WriteFileBytes(tmp.Sub("f.bsy"), c.text);
    EXPECT_EQ(dos::LeftByEndedFerro(tmp.Sub("f.bsy")), c.left) << c.text;
  }
  EXPECT_FALSE(dos::LeftByEndedFerro(tmp.Sub("none.bsy")));
}

// A flag that cannot be made, or looked at, says so with the path and the
// DOS error of the host call that failed.
TEST(BusyFlag, FailuresNameThePathAndTheDosError) {
  TempDir tmp;
  const std::string path = tmp.Sub("00fa0065.bsy");
  {
    SysCallSwap swap;
    swap->open = [](const char*, int, mode_t) -> int {
      errno = EACCES;
      return -1;
    };
    Result<dos::BusyFlag> made = dos::TryBusyFlag(path);
    swap.Restore();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().dos_error, dos::kAccessDenied);
    EXPECT_EQ(made.error().text, path + ": busy flag cannot be made (DOS error 5)");
  }
  Result<int64_t> age = dos::BusyFlagAgeSeconds(path);
  ASSERT_FALSE(age);
  EXPECT_EQ(age.error().dos_error, dos::kFileNotFound);
  EXPECT_EQ(age.error().text, path + ": cannot be looked at (DOS error 2)");
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{}) << "nothing left";
}

TEST(BusyFlag, TemporaryNamesAreTheFlagsAndAProcessNumber) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"00fa0065.bsy.4711", true}, {"00000001.bsy.1", true},     {"00fa0065.bsy", false},
      {"00fa0065.bsy.", false},    {"00fa0065.flo.4711", false}, {"00fa0065.bsy.47x1", false},
      {".bsy.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::IsTemporaryFlagName(c.name), c.temporary) << c.name;
}

}  // namespace
