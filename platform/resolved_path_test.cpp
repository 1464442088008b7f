#include "platform/resolved_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::vector<std::string>& LookedUp() {
  static std::vector<std::string> names;
  return names;
}

void NoteLookup(std::string_view name) { LookedUp().emplace_back(name); }

// A directory stored upper-cased over a lower-case host directory, as a
// sysop's node has them.
TEST(ResolvedPath, AMoveAnswersWhereTheFileIsAndATouchThereResolvesNothing) {
  TempDir tmp;
  MakeDirs(tmp.Sub("files/util"));
  WriteFileBytes(tmp.Sub("in.txt"), "bytes");
  const std::string stored_dir = tmp.path() + "/FILES/UTIL\\";

  Result<dos::ResolvedPath> moved =
      dos::MoveByRenameTo(tmp.Sub("in.txt"), stored_dir + "UPLOAD.TXT", dos::Replace::kNo);
  ASSERT_TRUE(moved.ok()) << moved.error().text;
  EXPECT_EQ(moved->host(), tmp.Sub("files/util/UPLOAD.TXT"));
  EXPECT_EQ(ReadFileBytes(moved->host()), "bytes");

  struct stat st {};
  ASSERT_EQ(::stat(moved->host().c_str(), &st), 0);
  LookedUp().clear();
  dos::SetResolveObserver(NoteLookup);
  Status touched = dos::TouchNow(*moved);
  dos::SetResolveObserver(nullptr);
  EXPECT_TRUE(touched.ok());
  EXPECT_EQ(LookedUp(), std::vector<std::string>{});

  // The same touch by name looks the name up once, however many ways it tries.
  dos::SetResolveObserver(NoteLookup);
  Status by_name = dos::TouchNow(stored_dir + "upload.txt");
  dos::SetResolveObserver(nullptr);
  EXPECT_TRUE(by_name.ok());
  EXPECT_EQ(LookedUp(), std::vector<std::string>{stored_dir + "upload.txt"});
}

TEST(ResolvedPath, AMoveThatFailsAnswersWhy) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a.txt"), "a");
  WriteFileBytes(tmp.Sub("b.txt"), "b");
  Result<dos::ResolvedPath> moved =
      dos::MoveByRenameTo(tmp.Sub("a.txt"), tmp.Sub("B.TXT"), dos::Replace::kNo);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.dos_error(), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b.txt")), "b");

  Result<dos::ResolvedPath> missing =
      dos::MoveByRenameTo(tmp.Sub("none.txt"), tmp.Sub("c.txt"), dos::Replace::kNo);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.dos_error(), dos::kFileNotFound);
}

}  // namespace
