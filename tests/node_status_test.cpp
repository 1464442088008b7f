// `ferro --status` on nodes laid out as a sysop lays them out, in each
// state it tells of, as text and as JSON read back with jq.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/text.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kUploadTic =
    UplinkTic("FDNTEST", "UPLOAD.TXT", "An upload", /*with_crc=*/false);

std::vector<std::string> TicFor(const std::string& area, const std::string& file) {
  return UplinkTic(area, file, "An upload", /*with_crc=*/false);
}

// A node with the run history on, in the outbound mode given.
void Prepare(SysopNode& node, const std::string& mode) {
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings("[history]\ndays = 90\n[outbound]\nmode = \"" + mode + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
}

// What jq makes of the JSON for `expression`, one line per value.
std::string Jq(const SysopNode& node, const std::string& json, const std::string& expression) {
  const std::string file = node.Sub("status.json");
  WriteFileBytes(file, json);
  RunResult r = RunProgramIn(node.dir(), "jq", {"-r", expression, file});
  EXPECT_EQ(r.exit_code, 0) << "jq " << expression << ": " << r.err << "\n" << json;
  return r.out;
}

RunResult Status(SysopNode& node, bool json) {
  RunResult r = node.Run(
      json ? std::vector<std::string>{"--status", "--json"} : std::vector<std::string>{"--status"},
      "2026-03-08 14:05:09");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return r;
}

TEST(NodeStatus, AQuietNodeIsOneLineAndWritesNothing) {
  SysopNode node;
  Prepare(node, "msg");
  const std::vector<std::string> before = ListDir(node.dir());
  RunResult r = Status(node, false);
  EXPECT_EQ(r.out, "Nothing waits.\n");
  EXPECT_EQ(ListDir(node.dir()), before) << "--status makes no file";
  EXPECT_EQ(Jq(node, Status(node, true).out, ".nothing_waits, .run_going"), "true\nfalse\n");
}

TEST(NodeStatus, TheLastRunsAreToldWithWhatTheyDid) {
  SysopNode node;
  Prepare(node, "msg");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  ASSERT_EQ(node.Run().exit_code, 0);
  RunResult text = Status(node, false);
  EXPECT_TRUE(Has(text.out,
                  "Nothing waits; last run 2026-03-07 14:05 IMPORT, exit 0, 0 min, "
                  "1 imported, 2 forwarded, 0 held."))
      << text.out;
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, ".last_runs[0] | [.mode, .exit_code, .imported, .forwarded] | @tsv"),
            "IMPORT\t0\t1\t2\n");
}

// Each way a file is set aside, and its reason as the status tells it.
struct HeldCase {
  const char* name;
  const char* area;
  const char* file;  // the TIC's File line; "" arrives without the file
  const char* reason;
};

class HeldStatus : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldStatus, TellsWhyEachHeldFileWasSetAside) {
  const HeldCase& c = GetParam();
  SysopNode node;
  Prepare(node, "msg");
  node.Tic("H.TIC", TicFor(c.area, c.file), c.file, "held bytes");
  node.Tic("D.TIC", TicFor(c.area, c.file), c.file, "held bytes");
  ASSERT_EQ(node.Run().exit_code, 0) << node.Log();
  // The second copy is a duplicate only with the dupe check on; an area
  // that is not found holds both.
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, "[.held[] | select(.name == \"H.TIC\") | .place] | first"), "HOLD\n");
  EXPECT_TRUE(Has(Jq(node, json, ".held[] | select(.name == \"H.TIC\") | .reason"), c.reason))
      << json;
  RunResult text = Status(node, false);
  EXPECT_TRUE(Has(text.out, "HOLD H.TIC")) << text.out;
  EXPECT_TRUE(Has(text.out, c.reason)) << text.out;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, HeldStatus,
    testing::Values(HeldCase{"AreaNotFound", "NOSUCH", "NOSUCH.ZIP", "Area Not Found : NOSUCH"},
                    HeldCase{"PathInTic", "FDNTEST", "..\\EVIL.TXT", "Path Refused    : H.TIC"}),
    [](const testing::TestParamInfo<HeldCase>& tested) { return std::string(tested.param.name); });

TEST(NodeStatus, AHeldFileWithoutAHistoryHasNoReason) {
  SysopNode node;
  node.Import();
  MakeDirs(node.Sub("HOLD"));
  WriteFileBytes(node.Sub("HOLD/OLD.TIC"), "Area X\r\n");
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, ".held[0] | [.name, (.reason == null)] | @tsv"), "OLD.TIC\ttrue\n");
  EXPECT_TRUE(Has(Status(node, false).out, "reason not recorded"));
}

TEST(NodeStatus, ATicWaitingForItsFileIsToldWithHowLong) {
  SysopNode node;
  Prepare(node, "msg");
  node.Tic("W.TIC", TicFor("FDNTEST", "LATE.ZIP"));
  ASSERT_EQ(node.Run().exit_code, 0) << node.Log();
  // faketime: the TIC was written now, the status looks a day later.
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, ".waiting_tics[0] | [.tic, .file, .area] | @tsv"),
            "W.TIC\tLATE.ZIP\tFDNTEST\n");
  EXPECT_TRUE(Has(Status(node, false).out, "W.TIC  LATE.ZIP for FDNTEST, waiting")) << json;
}

TEST(NodeStatus, UnfinishedStepsAreToldByStep) {
  SysopNode node;
  Prepare(node, "msg");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  node.LeaveToRoot("tribbs/FILES/UTIL/FILES.BBS", "644");
  ASSERT_EQ(node.Run().exit_code, 69) << node.Log();
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, ".unfinished[0] | [.tic, .file, (.steps | join(\",\"))] | @tsv"),
            "A.TIC\tUPLOAD.TXT\tlisting\n");
  EXPECT_TRUE(Has(Status(node, false).out, "A.TIC - UPLOAD.TXT for FDNTEST; steps: listing"));
  EXPECT_EQ(Jq(node, json, ".last_runs[0].exit_code"), "69\n");
}

TEST(NodeStatus, FlowFilesAndBusyFlagsAreListed) {
  SysopNode node;
  Prepare(node, "bso");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  ASSERT_EQ(node.Run().exit_code, 0) << node.Log();
  WriteFileBytes(node.Sub("binkd/outbound/00fa0008.bsy"), "");
  // Made at the faked time of the run, a day before the status looks.
  ASSERT_EQ(RunProgramIn(node.dir(), "touch",
                         {"-d", "2026-03-07 14:05:09", node.Sub("binkd/outbound/00fa0008.bsy")})
                .exit_code,
            0);
  const std::string json = Status(node, true).out;
  EXPECT_EQ(Jq(node, json, "[.flow_files[].lines[]] | length"), "4\n") << json;
  // The history tells of as many forwards as the outbound holds TICs.
  EXPECT_EQ(Jq(node, json, "[.flow_files[].lines[] | select(test(\"(?i)tic$\"))] | length"),
            Jq(node, json, ".last_runs[0].forwarded"));
  EXPECT_EQ(Jq(node, json, ".busy_flags[0].stale"), "true\n");
  const std::string text = Status(node, false).out;
  EXPECT_TRUE(Has(text, "00fa0008.bsy  since ")) << text;
  EXPECT_TRUE(Has(text, ", stale\n")) << text;
}

TEST(NodeStatus, ARunGoingIsToldWithoutWaitingForIt) {
  SysopNode node;
  Prepare(node, "msg");
  ASSERT_EQ(node.Run().exit_code, 0);  // makes FERRO.LCK
  int fd = open(node.Sub("FERRO.LCK").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  RunResult text = Status(node, false);
  EXPECT_TRUE(Has(text.out, "A run is going now.")) << text.out;
  EXPECT_EQ(Jq(node, Status(node, true).out, ".run_going"), "true\n");
  close(fd);
  EXPECT_FALSE(Has(Status(node, false).out, "A run is going"));
}

}  // namespace
