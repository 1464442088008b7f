// A TIC for a downlink appears in the outbound directory whole or not at
// all: the mailer may pick up any *.TIC it finds there.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/run_context.h"
#include "core/tic_file.h"
#include "platform/aside_directory.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "tests/support/fault_injection.h"
#include "tools/node_kit/temp_node.h"

namespace {

// Writes one TIC into `outbound`; with a log file named, the run logs
// there.
std::function<int()> WriteOneTic(const std::string& outbound, const std::string& log = {}) {
  return [outbound, log] {
    FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
    Console console;
    RunContext ctx(console, clock);
    if (!log.empty()) {
      if (!ctx.io.log.Open(log, dos::OpenMode::kCreate)) return 99;
      ctx.io.log_enabled = true;
    }
    ctx.SetupToLoad().config.OutboundPath = outbound + "\\";
    TicOut tic;
    tic.File = "GAME.ZIP";
    tic.Area = "GAMES";
    tic.From = "2:250/100";
    tic.To = "2:250/101";
    Result<std::string> written = WriteTic(ctx, tic);
    dos::RemoveAsideDirectories();  // as the run does at its end
    return written ? 0 : ExitCodeOf(written.error());
  };
}

std::vector<std::string> TicsIn(const std::string& dir) {
  std::vector<std::string> tics;
  for (const std::string& n : ListDir(dir))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".TIC") tics.push_back(n);
  return tics;
}

uint64_t NthCallOf(const ChildOutcome& counted, SysCall kind, int nth) {
  for (size_t i = 0; i < counted.kinds.size(); ++i)
    if (counted.kinds[i] == kind && --nth == 0) return i + 1;
  return 0;
}

uint64_t FirstCallOf(const ChildOutcome& counted, SysCall kind) {
  return NthCallOf(counted, kind, 1);
}

TEST(FaultTicWriter, AFailingWriteLeavesNoTicUnderAFinalName) {
  TempDir dir;
  MakeDirs(dir.Sub("OUT"));
  ChildOutcome counted =
      RunWithFaults(dir.path(), FaultPlan{}, WriteOneTic(dir.Sub("OUT")), 30, true);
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

TEST(FaultTicWriter, ATicThatCannotBeStoredIsNamedInTheLog) {
  TempDir dir;
  MakeDirs(dir.Sub("OUT"));
  ChildOutcome counted = RunWithFaults(dir.path(), FaultPlan{},
                                       WriteOneTic(dir.Sub("OUT"), dir.Sub("FERRO.LOG")), 30, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  struct Case {
    SysCall call;
    int nth;  // the log's open is the first
    int error;
    int exit_code;
    const char* why;
  } cases[] = {
      {SysCall::kOpen, 2, ENOSPC, 103, "Disk Write Error"},  // the temporary file
      {SysCall::kWrite, 1, ENOSPC, 101, "Disk Write Error"},
      {SysCall::kRenameNoReplace, 1, EIO, 101, "Disk Write Error"},
  };
  for (const Case& c : cases) {
    TempDir node;
    MakeDirs(node.Sub("OUT"));
    uint64_t at = NthCallOf(counted, c.call, c.nth);
    ASSERT_NE(at, 0u) << SysCallName(c.call);
    ChildOutcome failed = RunWithFaults(node.path(), FaultPlan{FaultAction::kFail, at, c.error},
                                        WriteOneTic(node.Sub("OUT"), node.Sub("FERRO.LOG")));
    EXPECT_EQ(failed.exit_code, c.exit_code) << SysCallName(c.call) << failed.output;
    std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
    const std::string start = "Error Saving    : " + node.Sub("OUT") + "\\TI";
    EXPECT_EQ(log.rfind(start, 0), 0u) << SysCallName(c.call) << ": " << log;
    EXPECT_TRUE(log.ends_with(".TIC - " + std::string(c.why) + "\r\n")) << log;
  }
}

TEST(FaultTicWriter, AKillBeforeTheTicIsCompleteLeavesNoTic) {
  TempDir dir;
  MakeDirs(dir.Sub("OUT"));
  ChildOutcome counted =
      RunWithFaults(dir.path(), FaultPlan{}, WriteOneTic(dir.Sub("OUT")), 30, true);
  uint64_t rename = FirstCallOf(counted, SysCall::kRenameNoReplace);
  ASSERT_NE(rename, 0u);
  for (uint64_t point = 1; point <= rename; ++point) {
    TempDir node;
    MakeDirs(node.Sub("OUT"));
    RunWithFaults(node.path(), FaultPlan{FaultAction::kKill, point, 0},
                  WriteOneTic(node.Sub("OUT")));
    EXPECT_TRUE(TicsIn(node.Sub("OUT")).empty()) << "killed before call " << point;
  }
}

}  // namespace
