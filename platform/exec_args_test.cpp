#include "platform/exec_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/node_kit/temp_node.h"

namespace {

using Args = std::vector<std::string>;

TEST(SplitParameterText, BlanksAndTabsSeparateAndQuotesGroup) {
  EXPECT_EQ(dos::SplitParameterText("  -o\tA.ZIP  B "), (Args{"-o", "A.ZIP", "B"}));
  EXPECT_EQ(dos::SplitParameterText("\"A B\" C\"D E\""), (Args{"A B", "CD E"}));
  EXPECT_EQ(dos::SplitParameterText("\"\""), (Args{""}));
  EXPECT_EQ(dos::SplitParameterText(" "), (Args{}));
}

TEST(BuildArguments, DosPathsBecomeHostPathsAndWildcardsExpand) {
  TempDir tmp;
  MakeDirs(tmp.Sub("in"));
  MakeDirs(tmp.Sub("work"));
  WriteFileBytes(tmp.Sub("in/game.zip"), "");
  WriteFileBytes(tmp.Sub("work/B.TXT"), "");
  WriteFileBytes(tmp.Sub("work/a.dat"), "");
  WriteFileBytes(tmp.Sub("work/.hidden"), "");
  setenv("FERRO_DRIVE_N", tmp.path().c_str(), 1);
  std::string n = tmp.path();
  EXPECT_EQ(dos::BuildArguments("-o " + n + "/IN\\GAME.ZIP " + n + "\\WORK\\"),
            (Args{"-o", n + "/in/game.zip", n + "/work/"}));
  EXPECT_EQ(dos::BuildArguments("N:\\IN\\GAME.ZIP /y -ex"),
            (Args{n + "/in/game.zip", "/y", "-ex"}));
  EXPECT_EQ(dos::BuildArguments("a " + n + "\\WORK\\*.*"),
            (Args{"a", n + "/work/B.TXT", n + "/work/a.dat"}));
  EXPECT_EQ(dos::BuildArguments("N:\\WORK\\*.TXT"), (Args{n + "/work/B.TXT"}));
  // No match: the translated token as it is.
  EXPECT_EQ(dos::BuildArguments("N:\\IN\\*.ARJ"), (Args{n + "/in/*.ARJ"}));
  // An unmapped drive stays as written.
  EXPECT_EQ(dos::BuildArguments("Q:\\X"), (Args{"Q:\\X"}));
  unsetenv("FERRO_DRIVE_N");
}

TEST(BuildArguments, ExpandedNamesAreSingleArgumentsAndNeverOptions) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("-rf"), "");
  WriteFileBytes(tmp.Sub("a b<c"), "");
  char buf[4096];
  std::string old = getcwd(buf, sizeof buf) ? buf : "/";
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  EXPECT_EQ(dos::BuildArguments("*.*"), (Args{"./-rf", "a b<c"}));
  ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
