// ferrocfg saves TICBBS.DAT and TICCOMP.DAT whole or not at all: a full
// disk or a crash at any call of the save leaves the old record or the new
// one, never a short file that ferro would then read as zeros.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "configurator/data_files.h"
#include "configurator/kit/terminal.h"
#include "configurator/kit/ui.h"
#include "tests/support/fault_injection.h"
#include "tools/node_kit/temp_node.h"

namespace {

const std::string kOld(849, 'o');
const std::string kNew(849, 'n');

std::function<int()> SaveConfig() {
  return [] {
    ScriptedTerminal term;
    Ui ui(term);
    std::vector<uint8_t> record(kNew.begin(), kNew.end());
    SaveSingleRecord(ui, "TICBBS.DAT", record);
    return 0;
  };
}

TEST(FaultConfigurator, ASavedRecordIsTheOldOrTheNewAtAnyFailureOrKill) {
  TempDir ref;
  WriteFileBytes(ref.Sub("TICBBS.DAT"), kOld);
  ChildOutcome counted = RunWithFaults(ref.path(), FaultPlan{}, SaveConfig(), 30, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  ASSERT_EQ(ReadFileBytes(ref.Sub("TICBBS.DAT")), kNew);

  for (uint64_t point = 1; point <= counted.calls; ++point) {
    for (FaultPlan plan : {FaultPlan(FaultAction::kFail, point, EIO),
                           FaultPlan(FaultAction::kFail, point, ENOSPC, true),
                           FaultPlan(FaultAction::kKill, point)}) {
      TempDir dir;
      WriteFileBytes(dir.Sub("TICBBS.DAT"), kOld);
      ChildOutcome out = RunWithFaults(dir.path(), plan, SaveConfig());
      out.kinds = counted.kinds;
      std::string now = ReadFileBytes(dir.Sub("TICBBS.DAT"));
      EXPECT_TRUE(now == kOld || now == kNew) << DescribeFault(plan, out) << ": " << now.size()
                                              << " bytes";
    }
  }
}

TEST(FaultConfigurator, AReadOnlyConfigurationIsNotReplaced) {
  TempDir dir;
  WriteFileBytes(dir.Sub("TICBBS.DAT"), kOld);
  ::chmod(dir.Sub("TICBBS.DAT").c_str(), 0444);
  ChildOutcome out = RunWithFaults(dir.path(), FaultPlan{}, SaveConfig());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICBBS.DAT")), kOld);
}

}  // namespace
