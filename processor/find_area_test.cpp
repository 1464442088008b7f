#include "processor/find_area.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/run_context.h"
#include "tests/support/run_test.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(AreaNameMatches, StarEndsAPrefix) {
  struct Case {
    const char* stored;
    const char* tic;
    bool match;
  } cases[] = {
      {"FDNUTIL", "FDNUTIL", true},
      {"FDNUTIL", "FDNUTILS", false},
      {"FDN*", "FDNUTIL", true},
      {"FDN*", "FDN", true},
      {"FDN*", "FD", false},
      {"*", "ANYTHING", true},
      {"*", "", true},
      {"FDNUTIL", "", false},
      {"FDN*X", "FDNY", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreaNameMatches(c.stored, c.tic), c.match) << c.stored << " " << c.tic;
}

class FindAreaTest : public RunTest {
 protected:
  void WriteAreas(const std::vector<AreaRecord>& areas) {
    WriteAreaFile(tmp.Sub("TICAREAS.DAT"), areas);
  }
  ScopedCurrentDirectory in_node{tmp.path()};
};

TEST_F(FindAreaTest, FirstMatchWinsAndItsRecordIsAnswered) {
  WriteAreas({MakeArea("GAMES", 3), MakeArea("FDN*", 1), MakeArea("FDNUTIL", 2)});
  AreaRecord area;
  EXPECT_EQ(FindArea(ctx.state, "FDNUTIL", &area), 2);
  EXPECT_EQ(area.AreaName, "FDN*");
  EXPECT_EQ(area.BbsAreaNumber, 1);
  area.AreaName = "KEPT";
  EXPECT_EQ(FindArea(ctx.state, "NOSUCH", &area), -1);
  EXPECT_EQ(area.AreaName, "KEPT");
}

TEST_F(FindAreaTest, NoticesAChangeByAnotherProgram) {
  WriteAreas({MakeArea("GAMES")});
  AreaRecord area;
  EXPECT_EQ(FindArea(ctx.state, "NEWAREA", &area), -1);
  WriteAreas({MakeArea("GAMES"), MakeArea("NEWAREA")});
  EXPECT_EQ(FindArea(ctx.state, "NEWAREA", &area), 2);
  std::remove(tmp.Sub("TICAREAS.DAT").c_str());
  EXPECT_EQ(FindArea(ctx.state, "GAMES", &area), -1);
}

}  // namespace
