// Fault sweeps over a representative node: the run is repeated with call
// 1, 2, 3 ... of the platform layer failing, first with EIO (once), then
// with ENOSPC (from that call on, as a full disk does), and the node is
// checked after each run: no crash, no hang, nothing lost, nothing half
// written under a final name, no data file torn.
#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/fault_invariants.h"

namespace {

constexpr size_t kShortBudget = 120;

struct Mode {
  const char* name;
  std::vector<std::string> args;
  SweepOutbound outbound = SweepOutbound::kMessages;
};

const std::vector<Mode> kModes = {
    {"Toss", {}},
    {"Robot", {"ALLFIX", "MGR"}},
    {"Hatch", HatchWords()},
    {"TossToFlowFiles", {}, SweepOutbound::kFlowFiles},
    {"HatchToFlowFiles", HatchWords(), SweepOutbound::kFlowFiles},
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class FaultSweep : public ::testing::TestWithParam<Mode> {};

TEST_P(FaultSweep, UndisturbedRunKeepsTheInvariants) {
  ReferenceRun ref = RunReference(GetParam().args, GetParam().outbound);
  ASSERT_FALSE(ref.outcome.timed_out);
  ASSERT_FALSE(ref.outcome.killed) << ref.outcome.output;
  EXPECT_EQ(ref.outcome.exit_code, 0) << ref.outcome.output;
  EXPECT_GT(ref.outcome.calls, 10u);
  if (GetParam().outbound == SweepOutbound::kFlowFiles) {
    // The downlinks' lines are there, or the sweeps below would check nothing.
    size_t flow_files = 0;
    for (const auto& [rel, bytes] : ref.after)
      flow_files += rel.rfind("BSO/", 0) == 0 && rel.size() > 4 &&
                    rel.compare(rel.size() - 4, 4, ".flo") == 0 && !bytes.empty();
    EXPECT_GE(flow_files, 2u);
  }
  if (GetParam().args.empty()) {
    // Both imports into GAMES went into its index in one write, on either
    // side of an entry it held: the sweeps below fail and kill that write.
    auto index = ref.after.find("FILES/GAMES/FILES.IDX");
    ASSERT_NE(index, ref.after.end());
    std::vector<std::string> names;
    for (size_t at = 0; at + 15 <= index->second.size(); at += 15)
      names.push_back(index->second.substr(at + 2, index->second.find('\0', at + 2) - at - 2));
    // OLDFILE.ZIP, replaced by GAME2.TXT, left the index with its file.
    EXPECT_EQ(names, (std::vector<std::string>{"CLASH.TXT   ", "GAME1.TXT   ", "GAME15.TXT  ",
                                               "GAME2.TXT   "}));
  }
  FaultNode shape(GetParam().outbound);  // the same arriving files as the reference node
  shape.Build();
  for (const std::string& e : CheckNodeInvariants(shape, ref.before, ref.after, ref.after))
    ADD_FAILURE() << e;
}

TEST_P(FaultSweep, EveryFailingCallLeavesTheNodeWhole) {
  SweepReport report = SweepFailures(GetParam().args, EIO, false, SweptCalls::kAll, kShortBudget,
                                     GetParam().outbound);
  std::cout << "[ sweep ] " << GetParam().name << " EIO: " << report.points_tried << " of "
            << report.calls_in_run << " calls failed\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

TEST_P(FaultSweep, AFullDiskLeavesTheNodeWhole) {
  SweepReport report = SweepFailures(GetParam().args, ENOSPC, true, SweptCalls::kWrites,
                                     kShortBudget, GetParam().outbound);
  std::cout << "[ sweep ] " << GetParam().name << " ENOSPC: " << report.points_tried
            << " writing calls failed\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

TEST_P(FaultSweep, RunningOutOfHandlesLeavesTheNodeWhole) {
  SweepReport report = SweepFailures(GetParam().args, EMFILE, false, SweptCalls::kOpens,
                                     kShortBudget, GetParam().outbound);
  std::cout << "[ sweep ] " << GetParam().name << " EMFILE: " << report.points_tried
            << " opening calls failed\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

INSTANTIATE_TEST_SUITE_P(Modes, FaultSweep, ::testing::ValuesIn(kModes),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The harness itself: a failing call is seen by the code above the table,
// and a run without a plan counts its calls.
TEST(FaultHarness, CountsCallsAndFailsTheChosenOne) {
  FaultNode node;
  node.Build();
  ChildOutcome counted = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}), 60, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  ASSERT_EQ(counted.kinds.size(), counted.calls);
  // Fail the open of TICBBS.DAT: the run ends with its message.
  uint64_t open_config = 0;
  for (uint64_t i = 0; i < counted.kinds.size() && !open_config; ++i)
    if (counted.kinds[i] == SysCall::kOpen) open_config = i + 1;
  ASSERT_NE(open_config, 0u);
  FaultNode again;
  again.Build();
  ChildOutcome failed = RunWithFaults(again.dir(), FaultPlan{FaultAction::kFail, open_config, EIO},
                                      FaultNode::FerroRun({}));
  EXPECT_TRUE(failed.fault_hit);
  EXPECT_NE(failed.exit_code, 0);
}

TEST(FaultHarness, AHangIsReportedNotWaitedFor) {
  TempDir dir;
  ChildOutcome out = RunWithFaults(
      dir.path(), FaultPlan{},
      [] {
        for (;;) ::pause();
        return 0;
      },
      1);
  EXPECT_TRUE(out.timed_out);
}

}  // namespace

// Tools for looking at one run by hand, not run by default:
//   FERRO_SWEEP_POINT=833 FERRO_SWEEP_ACTION=eio|enospc|kill scenario_tests
//     --gtest_also_run_disabled_tests --gtest_filter='FaultDebug.*'
namespace {

void ShowChanges(const Snapshot& before, const Snapshot& after) {
  for (auto& [k, v] : after) {
    auto it = before.find(k);
    if (it == before.end() || it->second != v) std::cout << "  " << k << " (" << v.size() << ")\n";
  }
  for (auto& [k, v] : before)
    if (!after.count(k)) std::cout << "  gone: " << k << "\n";
}

std::vector<std::string> DebugArgs() {
  const char* m = std::getenv("FERRO_SWEEP_MODE");
  if (m && std::string(m) == "robot") return {"ALLFIX", "MGR"};
  if (m && std::string(m) == "hatch") return HatchWords();
  return {};
}

TEST(FaultDebug, DISABLED_ShowReference) {
  ReferenceRun ref = RunReference(DebugArgs());
  std::cout << ref.outcome.output << "\n--- " << ref.outcome.calls << " calls; changed:\n";
  ShowChanges(ref.before, ref.after);
}

TEST(FaultDebug, DISABLED_ShowPoint) {
  const char* p = std::getenv("FERRO_SWEEP_POINT");
  const char* a = std::getenv("FERRO_SWEEP_ACTION");
  ASSERT_TRUE(p);
  std::string action = a ? a : "eio";
  ReferenceRun ref = RunReference(DebugArgs());
  FaultPlan plan{action == "kill" ? FaultAction::kKill : FaultAction::kFail,
                 std::strtoull(p, nullptr, 10), action == "enospc" ? ENOSPC : EIO,
                 action == "enospc"};
  FaultNode node;
  node.Build();
  Snapshot before = TakeSnapshot(node.dir());
  ChildOutcome out = RunWithFaults(node.dir(), plan, FaultNode::FerroRun(DebugArgs()));
  out.kinds = ref.outcome.kinds;
  std::cout << DescribeFault(plan, out) << "\n"
            << out.output << "\n--- exit " << out.exit_code << "; changed:\n";
  Snapshot after = TakeSnapshot(node.dir());
  ShowChanges(before, after);
  for (const std::string& e : CheckNodeInvariants(node, before, after, ref.after))
    std::cout << "BROKEN: " << e << "\n";
  if (plan.action == FaultAction::kKill) {
    ChildOutcome again = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun(DebugArgs()));
    std::cout << "--- rerun\n" << again.output << "\n";
    for (const std::string& e :
         CheckRecoveredNode(node, before, TakeSnapshot(node.dir()), ref.after))
      std::cout << "BROKEN: " << e << "\n";
  }
}

}  // namespace
