// Runs on a node laid out as a sysop lays one out (tests/support/sysop_node.h):
// data files from `ferrocfg import`, directories stored as typed into
// ferrocfg over lower-case host directories, ferro as the service user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kUploadTic = {
    "Area FDNTEST", "File UPLOAD.TXT", "Desc An upload", "From 2:250/100",
    "Origin 2:250/100", "Crc 1A2B3C4D", "Pw UPLINK",
    "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC", "Seenby 2:250/100"};

struct Layout {
  const char* name;
  bool typed_into_ferrocfg;
  const char* outbound;  // ferro.toml's [outbound] mode
};

class SysopNodeRun : public testing::TestWithParam<Layout> {};

TEST_P(SysopNodeRun, ImportsListsAndForwardsOneFile) {
  SysopNode node;
  node.typed_into_ferrocfg = GetParam().typed_into_ferrocfg;
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + GetParam().outbound +
                     "\"\nroot = \"" + node.Sub("binkd/outbound") + "\"\n");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << r.out;
  EXPECT_TRUE(Has(ReadFileBytes(node.util().listing_file), "UPLOAD.TXT")) << r.out;
  EXPECT_TRUE(node.In().empty()) << r.out;
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << r.out;
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/8")) << node.Log();
  struct stat st {};
  ASSERT_EQ(stat(node.Sub("FERRO.LOG").c_str(), &st), 0);
  if (RunningAsRoot()) {
    EXPECT_EQ(st.st_uid, 65534u) << "ferro ran as the service user";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SysopNodeRun,
    testing::Values(Layout{"TypedAttaches", true, "msg"}, Layout{"TypedFlowFiles", true, "bso"},
                    Layout{"ImportedAttaches", false, "msg"},
                    Layout{"ImportedFlowFiles", false, "bso"}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
