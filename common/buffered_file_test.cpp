#include "common/buffered_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(BufferedFileTest, RetriesWhileAccessIsDenied) {
  TempDir t;
  WriteFileBytes(t.Sub("A.MSG"), "abc");
  static int calls, failures;
  SysCallSwap swap;
  swap->open = [](const char* path, int flags, mode_t mode) -> int {
    ++calls;
    if (failures-- > 0) {
      errno = EACCES;
      return -1;
    }
    return RealSysCalls().open(path, flags, mode);
  };
  struct Case {
    int failures;
    dos::DosError want_code;
    int want_calls;
  } cases[] = {{0, dos::kOk, 1}, {149, dos::kOk, 150}, {150, dos::kAccessDenied, 150}};
  for (const Case& c : cases) {
    calls = 0;
    failures = c.failures;
    BufferedFile f;
    EXPECT_EQ(f.Open(t.Sub("A.MSG"), BufferedFile::IfMissing::kFail).dos_error(), c.want_code)
        << c.failures;
    EXPECT_EQ(calls, c.want_calls) << c.failures;
  }
}

TEST(BufferedFileTest, WritesOnlyWhenTheWindowMoves) {
  TempDir t;
  static int writes;
  SysCallSwap swap;
  swap->pwrite = [](int fd, const void* b, size_t n, off_t off) -> ssize_t {
    ++writes;
    return RealSysCalls().pwrite(fd, b, n, off);
  };
  writes = 0;
  {
    BufferedFile f;
    ASSERT_TRUE(f.Open(t.Sub("B.BIN")).ok());
    for (int i = 0; i < 10000; ++i) {
      uint8_t byte = uint8_t(i);
      ASSERT_TRUE(f.WriteBlock(&byte, 1).ok());
    }
    ASSERT_TRUE(f.Close().ok());
  }
  swap.Restore();
  EXPECT_EQ(writes, 3);  // 4000 + 4000 + 2000
  std::string b = ReadFileBytes(t.Sub("B.BIN"));
  ASSERT_EQ(b.size(), 10000u);
  EXPECT_EQ(uint8_t(b[9999]), uint8_t(9999));
}

}  // namespace
