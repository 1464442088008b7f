#include "common/crc32.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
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
  dos::DosError error = dos::kInvalidFunction;
  EXPECT_EQ(FileCrc32(tmp.Sub("BIG.BIN"), &error), Crc32Update(0, big.data(), big.size()));
  EXPECT_EQ(error, dos::kOk);
  // Continuing over two parts gives the CRC of the whole.
  EXPECT_EQ(Crc32Update(Crc32Update(0, big.data(), 1000), big.data() + 1000, big.size() - 1000),
            Crc32Update(0, big.data(), big.size()));
  EXPECT_EQ(Crc32Text(FileCrc32(tmp.Sub("ABC.TXT"))), "352441C2");
  EXPECT_EQ(Crc32Text(FileCrc32(tmp.Sub("EMPTY.TXT"), &error)), "00000000");
  EXPECT_EQ(error, dos::kOk);
  EXPECT_EQ(FileCrc32(tmp.Sub("GONE.ZIP"), &error), 0u);
  EXPECT_EQ(error, dos::kFileNotFound);
}

}  // namespace
