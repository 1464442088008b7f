// [log] json and [log] run_lines on a node as a sysop sets one up: every
// log line also as one JSON object (read back with jq), the classic log
// unchanged beside it, and the lines that name the inbound, the settings
// file and the mode.
#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

std::vector<std::string> TicFor(const std::string& area, const std::string& file) {
  return UplinkTic(area, file, "A file", /*with_crc=*/false);
}

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    lines.push_back(text.substr(at, next - at));
  return lines;
}

// jq over the JSON log, one object at a time (or all as one array, slurped).
std::string Jq(const SysopNode& node, const std::string& expression, bool slurp = false) {
  RunResult r =
      RunProgramIn(node.dir(), "jq", {slurp ? "-rs" : "-r", expression, node.Sub("ferro.jsonl")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

class JsonLog : public testing::Test {
 protected:
  void SetUp() override {
    node_.Import();
    node_.WriteSettings("[log]\njson = \"" + node_.Sub("ferro.jsonl") + "\"\nrun_lines = true\n");
    node_.Tic("A.TIC", TicFor("FDNTEST", "GOOD.TXT"), "GOOD.TXT", "good bytes");
    node_.Tic("H.TIC", TicFor("NOSUCH", "HELD.ZIP"), "HELD.ZIP", "held bytes");
    RunResult r = node_.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err << node_.Log();
  }
  SysopNode node_;
};

TEST_F(JsonLog, EveryClassicLineIsAlsoOneJsonObject) {
  const std::vector<std::string> classic = Lines(node_.Log(), "\r\n");
  ASSERT_GT(classic.size(), 5u);
  EXPECT_EQ(Lines(Jq(node_, ".message"), "\n"), classic);
  // Each line an object of its own, with every key.
  EXPECT_EQ(Jq(node_, "[.[] | keys_unsorted | join(\",\")] | unique | .[]", true),
            "time,level,tic,area,file,node,message\n");
  EXPECT_EQ(Jq(node_, "select(.message | startswith(\"Found\")) | .time"),
            "2026-03-07T14:05:09\n2026-03-07T14:05:09\n");
}

TEST_F(JsonLog, ALineAboutATicNamesItsAreaFileAndNode) {
  EXPECT_EQ(Jq(node_,
               "select(.message == \"Found           : A.TIC\") | [.tic, .area, .file, "
               ".node, .level] | @tsv"),
            "A.TIC\tFDNTEST\tGOOD.TXT\t2:250/100\tinfo\n");
  EXPECT_EQ(Jq(node_, "select(.tic == \"H.TIC\" and .level == \"warning\") | .message"),
            "Moving to Temp Directory for Sysop Review\n");
  // The run's own lines are about no TIC.
  EXPECT_EQ(Jq(node_,
               "select(.message | startswith(\"Processing TIC\")) | [.tic, .area] | "
               "map(. == null) | all"),
            "true\n");
}

TEST_F(JsonLog, TheRunLinesFollowTheClassicOnes) {
  const std::vector<std::string> lines = Lines(node_.Log(), "\r\n");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "******************************************");
  EXPECT_TRUE(lines[1].rfind("Processing TIC Files at ", 0) == 0) << lines[1];
  EXPECT_TRUE(lines[2].rfind("Inbound         : ", 0) == 0) << lines[2];
  // The host directory the mailer must fill.
  EXPECT_TRUE(Has(lines[2], node_.Sub("in"))) << lines[2];
  EXPECT_EQ(lines[3], "Settings        : " + node_.Sub("ferro.toml"));
  EXPECT_EQ(lines[4], "Mode            : IMPORT");
}

TEST(JsonLogSettings, WithoutTheSettingsTheLogHasNoRunLinesAndNoJsonFile) {
  SysopNode node;
  node.Import();
  node.Tic("A.TIC", TicFor("FDNTEST", "GOOD.TXT"), "GOOD.TXT", "good bytes");
  ASSERT_EQ(node.Run().exit_code, 0);
  const std::vector<std::string> lines = Lines(node.Log(), "\r\n");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Found           : A.TIC");
  EXPECT_FALSE(Has(node.Log(), "Inbound         :"));
}

TEST(JsonLogSettings, AJsonLogThatCannotBeOpenedStopsTheRunBeforeAnyTic) {
  SysopNode node;
  node.Import();
  node.WriteSettings("[log]\njson = \"" + node.Sub("no/such/dir/ferro.jsonl") + "\"\n");
  node.Tic("A.TIC", TicFor("FDNTEST", "GOOD.TXT"), "GOOD.TXT", "good bytes");
  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.out + r.err, "JSON Log Not Opened : ")) << r.out << r.err;
  EXPECT_EQ(node.In().size(), 2u) << "nothing imported";
}

}  // namespace
