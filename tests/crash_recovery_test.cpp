// Crash recovery: ferro is killed with SIGKILL just before its nth call to
// the platform layer, for many n; the node must then be whole, and a rerun
// to completion must leave every file placed and listed exactly once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iostream>

#include "tests/support/fault_invariants.h"
#include "tests/support/fault_sweep.h"

namespace {

constexpr size_t kShortBudget = 100;

// The hub run is killed at a spread of its system calls and at the first
// and last of each kind (tools/hardening/sweep_full.sh kills it at every
// one), and the rerun must leave every accepted file placed, listed and
// indexed once and sent to each downlink, nothing left half done (see
// CheckImportsComplete).
constexpr size_t kHubBudget = 150;

// A kill between storing a netmail and marking it sent sends it again on
// the rerun; that window is a few calls of the run, so most kills must
// not land in it (about one in thirteen did when every call was tried).
bool FewSentTwice(size_t sent_twice, size_t points_tried) { return sent_twice * 5 <= points_tried; }

TEST(CrashRecovery, TossKilledAnywhereRecoversOnTheNextRun) {
  SweepReport report = SweepKills({}, kHubBudget);
  size_t unlisted = 0;
  for (const std::string& note : report.notes)
    unlisted += note.find("never listed") != std::string::npos;
  std::cout << "[ kills ] toss: " << report.points_tried << " kill points of "
            << report.calls_in_run << " calls; " << unlisted << " left a moved file unlisted, "
            << report.notes.size() - unlisted << " sent a netmail twice\n";
  for (size_t i = 0; i < report.notes.size() && i < 3; ++i)
    std::cout << "  " << report.notes[i] << "\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
  EXPECT_TRUE(FewSentTwice(report.notes.size() - unlisted, report.points_tried))
      << report.notes.size() - unlisted << " of " << report.points_tried
      << " kills sent a netmail twice";
}

// The same with the flow-file outbound: a kill between taking a node's
// busy flag and removing it must not leave the node busy for ever.
TEST(CrashRecovery, TossToFlowFilesKilledAnywhereRecoversOnTheNextRun) {
  SweepReport report = SweepKills({}, kHubBudget, SweepOutbound::kFlowFiles);
  std::cout << "[ kills ] toss to flow files: " << report.points_tried << " kill points of "
            << report.calls_in_run << " calls\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

TEST(CrashRecovery, RobotKilledAnywhereRecoversOnTheNextRun) {
  SweepReport report = SweepKills({"ALLFIX", "MGR"}, kShortBudget);
  std::cout << "[ kills ] robot: " << report.points_tried << " kill points of "
            << report.calls_in_run << " calls; " << report.notes.size()
            << " sent a netmail twice\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

// A killed hatch is finished by the next TIC run from its journal record,
// sending at most one pair of attaches twice; one killed before its record
// sent nothing and is sent again.
class KilledHatch : public ::testing::TestWithParam<SweepOutbound> {};

TEST_P(KilledHatch, IsFinishedByTheNextTicRun) {
  SweepReport report = SweepKilledHatches(HatchWords(), kShortBudget, GetParam());
  std::cout << "[ kills ] hatch: " << report.points_tried << " kill points of "
            << report.calls_in_run << " calls; " << report.notes.size()
            << " sent a netmail twice\n";
  EXPECT_TRUE(report.failures.empty()) << Summarise(report);
}

INSTANTIATE_TEST_SUITE_P(CrashRecovery, KilledHatch,
                         ::testing::Values(SweepOutbound::kMessages, SweepOutbound::kFlowFiles),
                         [](const auto& tested) {
                           return tested.param == SweepOutbound::kMessages ? "Attaches"
                                                                           : "FlowFiles";
                         });

// The sweep's history check sees a forward or an import the node does not
// hold: an undisturbed run passes it, the same node without one attach or
// one imported file does not.
class HistoryCheck : public ::testing::TestWithParam<SweepOutbound> {};

TEST_P(HistoryCheck, FindsARowWithoutItsStep) {
  FaultNode node(GetParam());
  node.KeepRunHistory();
  node.Build();
  ASSERT_EQ(RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}, GetParam())).exit_code,
            0);
  const Snapshot done = TakeSnapshot(node.dir());
  EXPECT_EQ(CheckHistoryRows(done), std::vector<std::string>{});
  // GAME1.TXT's attaches, or the flow files that hold its lines.
  Snapshot unsent = done, unmoved = done;
  std::erase_if(unsent, [](const auto& entry) {
    return (entry.first.starts_with("NET/") || entry.first.starts_with("BSO/")) &&
           entry.second.find("GAME1.TXT") != std::string::npos;
  });
  ASSERT_LT(unsent.size(), done.size()) << "an attach or flow file to take away";
  const std::vector<std::string> unsent_errors = CheckHistoryRows(unsent);
  ASSERT_FALSE(unsent_errors.empty());
  EXPECT_NE(unsent_errors.front().find("forwarded GAME1.TXT"), std::string::npos)
      << unsent_errors.front();
  std::erase_if(unmoved, [](const auto& entry) { return entry.first.ends_with("/GAME1.TXT"); });
  ASSERT_LT(unmoved.size(), done.size());
  const std::vector<std::string> errors = CheckHistoryRows(unmoved);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("imported GAME1.TXT"), std::string::npos) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(CrashRecovery, HistoryCheck,
                         ::testing::Values(SweepOutbound::kMessages, SweepOutbound::kFlowFiles));

TEST(CrashRecovery, AKillPointIsReallyAKill) {
  FaultNode node;
  node.Build();
  ChildOutcome out =
      RunWithFaults(node.dir(), FaultPlan{FaultAction::kKill, 5, 0}, FaultNode::FerroRun({}));
  EXPECT_TRUE(out.killed);
  EXPECT_EQ(out.signal, SIGKILL);
  EXPECT_EQ(out.calls, 5u);
}

}  // namespace
