// A file whose path is too long for an attach subject gets a second name in
// the outbound. Whatever call of that fails, no attach ever names a cut
// path or a file that is not whole, and nothing half-copied stays behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>

#include "common/fido_address.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/fault_injection.h"
#include "tests/support/fault_invariants.h"
#include "tests/support/fault_node.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/message_bytes.h"
#include "tools/node_kit/temp_node.h"

namespace {

bool OnlyTemporariesIn(const std::string& dir) {
  for (const std::string& name : ListDir(dir))
    if (!IsTemporaryName(name)) return false;
  return true;
}

const std::string kGame = "zipbytes of the game";

// A hub with two downlinks whose pass-through directory, on drive P:, has a
// host path longer than a subject holds.
class LongPathHub {
 public:
  LongPathHub() {
    for (const char* d : {"IN", "OUT", "NET"}) MakeDirs(node.Sub(d));
    MakeDirs(pass);
    bbs.Write({0});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    c.MainAka = ParseAddress("2:250/1");
    c.InboundPath = node.Sub("IN") + "\\";
    c.OutboundPath = node.Sub("OUT") + "\\";
    c.NetmailPath = node.Sub("NET") + "\\";
    c.PassThroughPath = "P:\\";
    c.LogFile = "FERRO.LOG";
    c.HubMode = true;
    AreaRecord area = MakeArea("GAMES", 0);
    area.UseAka = ParseAddress("2:250/1");
    area.Downlinks[0] = ParseAddress("1:100/5");
    area.Downlinks[1] = ParseAddress("1:100/6");
    node.areas = {area};
    node.nodes = {MakeNode("2:250/100", "UPLINK"), MakeNode("1:100/5", "FIVE"),
                  MakeNode("1:100/6", "SIX")};
    node.WriteDataFiles();
    WriteFileBytes(node.Sub("IN/GAME.ZIP"), kGame);
    WriteFileBytes(node.Sub("IN/A.TIC"),
                   "Area GAMES\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/100\r\n"
                   "Origin 2:250/100\r\nCrc 1A2B3C4D\r\nPw UPLINK\r\n");
  }

  // Every attach names a whole file by its whole path; the outbound holds
  // TICs and, at most, a whole second name of the game. A run ended by a
  // failing write (of the log, say) may leave its scratch files, which no
  // mailer reads; a run that ends normally leaves none.
  std::vector<std::string> Problems(int exit_code) const {
    std::vector<std::string> problems;
    const bool ended_early = exit_code != 0;
    for (const std::string& name : ListDir(node.Sub("NET"))) {
      if (!name.ends_with(".msg")) {
        if (!ended_early || !name.ends_with(".tmp")) problems.push_back("NET holds " + name);
        continue;
      }
      std::string m = ReadFileBytes(node.Sub("NET/" + name));
      if (m.size() <= 190 || m.back() != '\0') {
        problems.push_back(name + " is not whole");
        continue;
      }
      std::string subject = Subject(m);
      if (!HostFileExists(subject))
        problems.push_back(name + " names a missing " + subject);
      else if (subject.ends_with("GAME.ZIP") && ReadFileBytes(subject) != kGame)
        problems.push_back(name + " names a partial " + subject);
    }
    for (const std::string& name : ListDir(node.Sub("OUT"))) {
      if (name.ends_with(".TIC") || (ended_early && IsTemporaryName(name))) continue;
      // The TICs' temporaries are made in OUT/~ferro, which goes at the
      // run's end (or the next run's start, when its removal failed); a run
      // that stopped may leave a temporary in it.
      if (name == "~ferro" && (ended_early ? OnlyTemporariesIn(node.Sub("OUT/~ferro"))
                                           : ListDir(node.Sub("OUT/~ferro")).empty()))
        continue;
      if (name != "GAME.ZIP")
        problems.push_back("OUT holds " + name);
      else if (ReadFileBytes(node.Sub("OUT/GAME.ZIP")) != kGame)
        problems.push_back("OUT/GAME.ZIP is partial");
    }
    return problems;
  }

  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
  const std::string pass = node.Sub("PASS/" + std::string(60, 'p'));
};

uint64_t FirstCallOf(const ChildOutcome& counted, SysCall kind) {
  for (size_t i = 0; i < counted.kinds.size(); ++i)
    if (counted.kinds[i] == kind) return i + 1;
  return 0;
}

class FaultAttach : public ::testing::Test {
 protected:
  void SetUp() override {
    LongPathHub hub;
    setenv("FERRO_DRIVE_P", hub.pass.c_str(), 1);
    counted = RunWithFaults(hub.node.dir(), FaultPlan{}, FaultNode::FerroRun({}), 60, true);
    unsetenv("FERRO_DRIVE_P");
  }
  // Runs a fresh hub with the plan, and answers what is wrong with it.
  std::vector<std::string> RunAndCheck(const FaultPlan& plan, ChildOutcome* outcome) {
    LongPathHub hub;
    setenv("FERRO_DRIVE_P", hub.pass.c_str(), 1);
    *outcome = RunWithFaults(hub.node.dir(), plan, FaultNode::FerroRun({}));
    unsetenv("FERRO_DRIVE_P");
    std::vector<std::string> problems = hub.Problems(outcome->exit_code);
    if (outcome->timed_out || outcome->killed) problems.push_back("the run did not end");
    return problems;
  }

  ChildOutcome counted;
};

TEST_F(FaultAttach, TheUndisturbedRunLinksTheFileIntoTheOutbound) {
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  EXPECT_NE(FirstCallOf(counted, SysCall::kLink), 0u);
  EXPECT_NE(counted.output.find("Sending File To : 1:100/6"), std::string::npos) << counted.output;
}

TEST_F(FaultAttach, EveryFailingCallFromTheLinkOnLeavesNoCutOrPartialAttach) {
  uint64_t link = FirstCallOf(counted, SysCall::kLink);
  ASSERT_NE(link, 0u);
  // A spread of about 40 points from the link on; FERRO_SWEEP=full tries
  // every call.
  const uint64_t step =
      FullSweepRequested() ? 1 : std::max<uint64_t>(1, (counted.calls - link) / 40);
  for (int error : {EIO, ENOSPC}) {
    for (uint64_t at = link; at <= counted.calls; at += step) {
      ChildOutcome outcome;
      FaultPlan plan{FaultAction::kFail, at, error, error == ENOSPC};
      for (const std::string& p : RunAndCheck(plan, &outcome))
        ADD_FAILURE() << DescribeFault(plan, outcome) << ": " << p << "\n" << outcome.output;
    }
  }
}

TEST_F(FaultAttach, AFailedLinkFallsBackToACopyAndAFailedCopyToNoAttach) {
  uint64_t link = FirstCallOf(counted, SysCall::kLink);
  ASSERT_NE(link, 0u);
  struct Case {
    const char* what;
    FaultPlan plan;
    int attaches_of_the_game;
  } cases[] = {
      // The link alone fails: the copy serves both downlinks.
      {"link fails", FaultPlan{FaultAction::kFail, link, EIO}, 2},
      // Every call naming the second name fails: neither link nor copy.
      {"both fail", FaultPlan{FaultAction::kFail, 1, ENOSPC, true, "OUT/GAME.ZIP"}, 0},
  };
  for (const Case& c : cases) {
    LongPathHub hub;
    setenv("FERRO_DRIVE_P", hub.pass.c_str(), 1);
    ChildOutcome outcome = RunWithFaults(hub.node.dir(), c.plan, FaultNode::FerroRun({}));
    unsetenv("FERRO_DRIVE_P");
    // No attach at all: the downlinks' steps wait in the journal.
    EXPECT_EQ(outcome.exit_code, c.attaches_of_the_game == 0 ? 69 : 0) << c.what << outcome.output;
    EXPECT_EQ(hub.Problems(outcome.exit_code), std::vector<std::string>{}) << c.what;
    int attaches = 0;
    for (const std::string& name : ListDir(hub.node.Sub("NET")))
      if (Subject(ReadFileBytes(hub.node.Sub("NET/" + name))).ends_with("GAME.ZIP")) ++attaches;
    EXPECT_EQ(attaches, c.attaches_of_the_game) << c.what;
    // A downlink gets both attaches or, while its file cannot be named, none.
    EXPECT_EQ(ListDir(hub.node.Sub("NET")).size(), size_t(2 * c.attaches_of_the_game)) << c.what;
    if (c.attaches_of_the_game == 0) {
      EXPECT_NE(outcome.output.find("Attach Not Sent : " + hub.pass +
                                    "/GAME.ZIP - it can be "
                                    "neither linked nor copied into the outbound"),
                std::string::npos)
          << outcome.output;
    }
  }
}

}  // namespace
