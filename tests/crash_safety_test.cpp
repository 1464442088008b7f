// Whole-program runs after a run that was killed: what it left half done
// is finished, and what it left half written is cleared away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/small_node.h"

namespace {

class CrashSafetyTest : public SmallNodeTest {};

TEST_F(CrashSafetyTest, TemporaryFilesOfAKilledRunAreRemovedAndNothingElse) {
  node.config.HubMode = true;
  const std::vector<std::string> strays = {
      node.Sub("OUT/~ferro123_4.tmp"), node.Sub("NETMAIL/ferro9_1.tmp"),
      util.file_path + "/IDX5_2.$$$", util.file_path + "/~FERRO77_0.TMP", node.Sub("PASS/~ferro1_1.tmp"),
      node.Sub("~ferro4_4.tmp")};
  const std::vector<std::string> keep = {
      node.Sub("OUT/~ferro.tmp"), node.Sub("NETMAIL/ferrofile.tmp"), util.file_path + "/IDX.$$$",
      node.Sub("OUT/~ferro12_.tmp"), node.Sub("TICAREAS.$$$")};
  for (const std::string& f : strays) WriteFileBytes(f, "half");
  for (const std::string& f : keep) WriteFileBytes(f, "mine");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const std::string& f : strays) EXPECT_FALSE(HostFileExists(f)) << f;
  for (const std::string& f : keep) EXPECT_TRUE(HostFileExists(f)) << f;
  EXPECT_TRUE(Has(Log(), "Removed 6 temporary files left by an earlier run\r\n")) << Log();

  // Nothing to clear: no line.
  ::unlink(node.Sub("FERRO.LOG").c_str());
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_FALSE(Has(Log(), "temporary file")) << Log();
}

}  // namespace
