// Whole-program runs of a node without a TriBBS board ([bbs]
// without_tribbs): the board's files are not looked for, pass-through
// areas work as before, and an area that names a TriBBS area is told once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class NoBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayOutNode(node);
    SystemConfig& c = node.config;
    c.BbsPath = node.Sub("TRIBBS");  // no board there
    c.HubMode = true;
    AreaRecord pass = MakeArea("PASSTHRU", 0);
    pass.UseAka = c.MainAka;
    pass.Downlinks[0] = ParseAddress("2:250/7");
    AreaRecord board = MakeArea("FDNTEST", 3);
    board.UseAka = c.MainAka;
    node.areas = {pass, board, MakeArea("OTHER", 4)};
    node.nodes = {MakeNode("2:250/100", "UPLINK"), MakeNode("2:250/7", "SEVEN")};
  }
  void Tic(const std::string& name, const std::string& area, const std::string& file) {
    WriteFileBytes(
        node.Sub("IN/" + name),
        "Area " + area + "\r\nFile " + file + "\r\nDesc A file\r\nFrom 2:250/100\r\nPw UPLINK\r\n");
    WriteFileBytes(node.Sub("IN/" + file), "bytes");
  }
  RunResult Run(const std::vector<std::string>& args = {}) {
    node.WriteDataFiles();
    return node.Run(args, "2026-03-07 14:05:09");
  }
  void TurnOn() { WriteFileBytes(node.Sub("ferro.toml"), "[bbs]\nwithout_tribbs = true\n"); }
  std::string Log() const { return ReadFileBytes(node.Sub("FERRO.LOG")); }

  TestNode node;
};

const char* const kBoardErrors[] = {"TRIBBS\\SYSDAT2.DAT", "TRIBBS\\MWORK\\FAREA.DAT",
                                    "TRIBBS\\MWORK\\MCONF.DAT"};

TEST_F(NoBoardTest, ClassicallyEveryRunLooksForTheBoard) {
  Tic("A.TIC", "PASSTHRU", "GAME.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* name : kBoardErrors)
    EXPECT_TRUE(Has(r.out, "\xFE Error - Path Not Found: " + node.Sub(name) + "\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "No TriBBS Board")) << r.out;
  EXPECT_TRUE(HostFileExists(node.Sub("PASS/GAME.ZIP")));
}

TEST_F(NoBoardTest, WithTheSettingOnlyPassThroughAreasTakeFiles) {
  TurnOn();
  node.config.ReportConference = 1;  // a new-files message would go to MCONF.DAT
  Tic("A.TIC", "PASSTHRU", "GAME.ZIP");
  Tic("B.TIC", "FDNTEST", "UTIL.ZIP");
  Tic("C.TIC", "FDNTEST", "MORE.ZIP");
  RunResult r = Run();
  // The board area's files wait for a directory: the run says so.
  ASSERT_EQ(r.exit_code, 69) << r.out << r.err;
  EXPECT_FALSE(Has(r.out, "Error -")) << r.out;
  EXPECT_FALSE(Has(r.out, "TRIBBS")) << r.out;
  // Each board area once, at start, before the first TIC.
  const std::string fdntest =
      "No TriBBS Board : FDNTEST names TriBBS file area 3; its files are not imported";
  const std::string other =
      "No TriBBS Board : OTHER names TriBBS file area 4; its files are not imported";
  EXPECT_EQ(Count(r.out, fdntest + "\n"), 1u) << r.out;
  EXPECT_EQ(Count(r.out, other + "\n"), 1u) << r.out;
  EXPECT_LT(r.out.find(other), r.out.find("Found : A.TIC")) << r.out;
  EXPECT_EQ(Count(Log(), fdntest + "\r\n"), 1u) << Log();

  // The pass-through area as before: imported, listed, sent on.
  EXPECT_TRUE(HostFileExists(node.Sub("PASS/GAME.ZIP")));
  EXPECT_TRUE(Has(ReadFileBytes(node.Sub("PASS/FILES.LST")), "GAME.ZIP"));
  EXPECT_TRUE(Has(r.out, "Sending File To : 2:250/7\n")) << r.out;
  // The board area's files have nowhere to go, as an area without a
  // directory: they stay in the inbound with their TICs.
  EXPECT_EQ(Count(r.out, "No Directory for BBS File Area : 3\n"), 2u) << r.out;
  EXPECT_EQ(ListDir(node.Sub("IN")),
            (std::vector<std::string>{"B.TIC", "C.TIC", "MORE.ZIP", "UTIL.ZIP"}));
}

}  // namespace
