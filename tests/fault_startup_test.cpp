// Data files that are there but cannot be read, and inbound files that
// cannot be looked at: the run must not go on as if they were missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/fault_injection.h"
#include "tests/support/fault_node.h"

namespace {

TEST(FaultStartup, AnUnreadableNodeFileEndsTheRunInsteadOfSkippingPasswords) {
  FaultNode node;
  node.Build();
  ChildOutcome out =
      RunWithFaults(node.dir(), FaultPlan{FaultAction::kFail, 1, EIO, true, "TICPASS.DAT"},
                    FaultNode::FerroRun({}));
  EXPECT_TRUE(out.fault_hit);
  EXPECT_EQ(out.exit_code, 1) << out.output;
  EXPECT_NE(out.output.find("Unable to read TICPASS.DAT!"), std::string::npos) << out.output;
  // Nothing was taken from the inbound directory, nothing sent.
  for (const ArrivingFile& f : node.arriving()) {
    EXPECT_TRUE(HostFileExists(node.Sub("IN/" + f.name))) << f.name;
    EXPECT_TRUE(HostFileExists(node.Sub("IN/" + f.tic_name))) << f.tic_name;
  }
  EXPECT_TRUE(ListDir(node.Sub("OUT")).empty());
}

// No nodes: every sender is unknown, so its TIC waits in the inbound.
TEST(FaultStartup, AMissingNodeFileMeansNoNodes) {
  FaultNode node;
  node.Build();
  ::unlink(node.Sub("TICPASS.DAT").c_str());
  ChildOutcome out = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}));
  EXPECT_EQ(out.exit_code, 0) << out.output;
  EXPECT_TRUE(HostFileExists(node.Sub("IN/SWEEP001.TIC"))) << out.output;
  EXPECT_NE(out.output.find("has no record in TICPASS.DAT"), std::string::npos) << out.output;
}

TEST(FaultStartup, AFileOfAnUnknownAreaThatCannotBeSeenKeepsItsTic) {
  FaultNode node;
  node.Build();
  // Every look at LOST1.TXT fails: it may be there, so its TIC stays too.
  ChildOutcome out =
      RunWithFaults(node.dir(), FaultPlan{FaultAction::kFail, 1, EIO, true, "LOST1.TXT"},
                    FaultNode::FerroRun({}));
  EXPECT_TRUE(out.fault_hit);
  EXPECT_EQ(out.exit_code, 0) << out.output;
  EXPECT_TRUE(HostFileExists(node.Sub("IN/LOST1.TXT")));
  EXPECT_TRUE(HostFileExists(node.Sub("IN/SWEEP004.TIC"))) << out.output;
  EXPECT_FALSE(HostFileExists(node.Sub("HOLD/SWEEP004.TIC")));
}

// Before, a TIC that could not be read ended every run with exit code
// 103, and no later TIC was ever reached.
TEST(FaultStartup, AnUnreadableTicIsPassedOverAndTheRunGoesOn) {
  bool told = false;
  for (uint64_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    FaultNode node;
    node.Build();
    ChildOutcome out =
        RunWithFaults(node.dir(), FaultPlan{FaultAction::kFail, n, EIO, true, "SWEEP001.TIC"},
                      FaultNode::FerroRun({}));
    // A TIC whose deletion failed after its import waits for the next run.
    const bool waits = out.output.find("SWEEP001.TIC - TIC not deleted") != std::string::npos;
    EXPECT_EQ(out.exit_code, waits ? 69 : 0) << out.output;
    if (waits) {
      ChildOutcome next = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}));
      EXPECT_EQ(next.exit_code, 0) << next.output;
      EXPECT_FALSE(HostFileExists(node.Sub("IN/SWEEP001.TIC"))) << next.output;
      EXPECT_EQ(next.output.find("Processing Area : GAMES"), std::string::npos)
          << "imported again\n"
          << next.output;
    }
    if (!out.fault_hit) continue;
    told = told || out.output.find("Unreadable TIC  : SWEEP001.TIC - ") != std::string::npos;
    EXPECT_FALSE(HostFileExists(node.Sub("IN/SWEEP005.TIC"))) << "the later TIC was handled\n"
                                                              << out.output;
  }
  EXPECT_TRUE(told);
}

}  // namespace
