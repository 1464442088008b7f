#include "common/crc32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(Crc32, KnownValues) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "00000000"},
      {"abc", "352441C2"},
      {"123456789", "CBF43926"},
      {"The quick brown fox jumps over the lazy dog", "414FA339"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(Crc32Text(Crc32Update(0, bytes.data(), bytes.size())), text) << bytes;
  EXPECT_EQ(Crc32Text(0x0000ABCD), "0000ABCD");
}

TEST(Crc32, FilesAreReadWholeInBlocks) {
  TempDir tmp;
  std::string big;
  for (int i = 0; i < 5000; ++i) big.push_back(char(i * 7 + (i >> 8)));
  WriteFileBytes(tmp.Sub("BIG.BIN"), big);
  WriteFileBytes(tmp.Sub("ABC.TXT"), "abc");
  WriteFileBytes(tmp.Sub("EMPTY.TXT"), "");
  Result<uint32_t> whole = FileCrc32(tmp.Sub("BIG.BIN"));
  ASSERT_TRUE(whole.ok()) << whole.error().text;
  EXPECT_EQ(*whole, Crc32Update(0, big.data(), big.size()));
  // Continuing over two parts gives the CRC of the whole.
  EXPECT_EQ(Crc32Update(Crc32Update(0, big.data(), 1000), big.data() + 1000, big.size() - 1000),
            Crc32Update(0, big.data(), big.size()));
  Result<uint32_t> abc = FileCrc32(tmp.Sub("ABC.TXT"));
  ASSERT_TRUE(abc.ok());
  EXPECT_EQ(Crc32Text(*abc), "352441C2");
  Result<uint32_t> empty = FileCrc32(tmp.Sub("EMPTY.TXT"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(Crc32Text(*empty), "00000000");
  EXPECT_EQ(FileCrc32(tmp.Sub("GONE.ZIP")).dos_error(), dos::kFileNotFound);
}

// A read that fails part way is the failure, never the CRC of the part read.
TEST(Crc32, AReadThatFailsIsAFailure) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("BIG.BIN"), std::string(5000, 'x'));
  SysCallSwap swap;
  static int reads;
  reads = 0;
  swap->read = [](int fd, void* buf, size_t n) -> ssize_t {
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buf, n);
  };
  Result<uint32_t> crc = FileCrc32(tmp.Sub("BIG.BIN"));
  swap.Restore();
  ASSERT_FALSE(crc.ok());
  EXPECT_EQ(crc.dos_error(), dos::kDiskReadError);
}

}  // namespace
