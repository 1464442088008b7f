// A TIC for a downlink appears in the outbound directory whole or not at
// all: the mailer may pick up any *.TIC it finds there.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/console.h"
#include "processor/core/run_context.h"
#include "processor/core/tic_file.h"
#include "tests/support/fault_injection.h"
#include "tests/support/temp_node.h"

namespace {

std::function<int()> WriteOneTic(const std::string& outbound) {
  return [outbound] {
    FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
    Console console;
    RunContext ctx(console, clock);
    ctx.config.OutboundPath = outbound + "\\";
    TicOut tic;
    tic.File = "GAME.ZIP";
    tic.Area = "GAMES";
    tic.From = "2:250/100";
    tic.To = "2:250/101";
    Result<std::string> written = WriteTic(ctx, tic);
    return written ? 0 : written.error().code;
  };
}

std::vector<std::string> TicsIn(const std::string& dir) {
  std::vector<std::string> tics;
  for (const std::string& n : ListDir(dir))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".TIC") tics.push_back(n);
  return tics;
}

uint64_t FirstCallOf(const ChildOutcome& counted, SysCall kind) {
  for (size_t i = 0; i < counted.kinds.size(); ++i)
    if (counted.kinds[i] == kind) return i + 1;
  return 0;
}

TEST(FaultTicWriter, AFailingWriteLeavesNoTicUnderAFinalName) {
  TempDir dir;
  MakeDirs(dir.Sub("OUT"));
  ChildOutcome counted = RunWithFaults(dir.path(), FaultPlan{}, WriteOneTic(dir.Sub("OUT")), 30, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  ASSERT_EQ(TicsIn(dir.Sub("OUT")).size(), 1u);

  TempDir again;
  MakeDirs(again.Sub("OUT"));
  uint64_t write = FirstCallOf(counted, SysCall::kWrite);
  ASSERT_NE(write, 0u);
  ChildOutcome failed = RunWithFaults(again.path(), FaultPlan{FaultAction::kFail, write, ENOSPC},
                                      WriteOneTic(again.Sub("OUT")));
  EXPECT_EQ(failed.exit_code, 101);  // the failure says Disk Write Error
  EXPECT_TRUE(TicsIn(again.Sub("OUT")).empty());
  EXPECT_TRUE(ListDir(again.Sub("OUT")).empty()) << "the temporary file is removed too";
}

TEST(FaultTicWriter, AKillBeforeTheTicIsCompleteLeavesNoTic) {
  TempDir dir;
  MakeDirs(dir.Sub("OUT"));
  ChildOutcome counted = RunWithFaults(dir.path(), FaultPlan{}, WriteOneTic(dir.Sub("OUT")), 30, true);
  uint64_t rename = FirstCallOf(counted, SysCall::kRenameNoReplace);
  ASSERT_NE(rename, 0u);
  for (uint64_t point = 1; point <= rename; ++point) {
    TempDir node;
    MakeDirs(node.Sub("OUT"));
    RunWithFaults(node.path(), FaultPlan{FaultAction::kKill, point, 0}, WriteOneTic(node.Sub("OUT")));
    EXPECT_TRUE(TicsIn(node.Sub("OUT")).empty()) << "killed before call " << point;
  }
}

}  // namespace
