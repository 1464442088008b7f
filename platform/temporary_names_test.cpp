#include "platform/temporary_names.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Leaf(const std::string& name) { return name.substr(name.find_last_of("/\\") + 1); }

std::string MakeTemporary(const std::string& dir) {
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(dir + "/", "~ferro", ".tmp");
  EXPECT_TRUE(made.ok());
  if (!made) return {};
  EXPECT_TRUE(made->file.Close().ok());
  return made->name;
}

TEST(TemporaryNames, ANameRenamedAwayIsTakenAgainInItsDirectoryOnly) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  MakeDirs(tmp.Sub("net"));
  std::string first = MakeTemporary(tmp.Sub("out"));
  std::string still_there = MakeTemporary(tmp.Sub("out"));
  ASSERT_TRUE(dos::MoveByRename(first, tmp.Sub("out/TI000001.TIC"), dos::Replace::kNo).ok());
  // Another directory, or a temporary still there, never gets the name.
  std::string elsewhere = MakeTemporary(tmp.Sub("net"));
  EXPECT_NE(Leaf(elsewhere), Leaf(first));
  std::string again = MakeTemporary(tmp.Sub("out"));
  EXPECT_EQ(again, first);
  EXPECT_NE(again, still_there);
  // Removed by us: free again too.
  ASSERT_TRUE(dos::DeleteFile(still_there).ok());
  EXPECT_EQ(MakeTemporary(tmp.Sub("out")), still_there);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/TI000001.TIC")), "");
}

TEST(TemporaryNames, AFreedNameAnotherProgramTookIsPassedOver) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  std::string first = MakeTemporary(tmp.Sub("out"));
  ASSERT_TRUE(dos::MoveByRename(first, tmp.Sub("out/A.TIC"), dos::Replace::kNo).ok());
  WriteFileBytes(tmp.Sub("out/" + Leaf(first)), "theirs");
  std::string next = MakeTemporary(tmp.Sub("out"));
  EXPECT_NE(next, first);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/" + Leaf(first))), "theirs");
}

}  // namespace
