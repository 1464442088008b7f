// A file that cannot be moved to HOLD keeps its TIC in the inbound
// directory: a TIC in HOLD without its file, and a file in the inbound
// directory without its TIC, would both be lost to the next run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/fault_injection.h"
#include "tests/support/fault_node.h"

namespace {

TEST(FaultHold, AFileThatCannotGoToHoldKeepsItsTicInTheInbound) {
  FaultNode node;
  node.Build();
  // A directory under the file's name in HOLD: no file can be put there.
  ::mkdir(node.Sub("HOLD").c_str(), 0755);
  ::mkdir(node.Sub("HOLD/CLASH.TXT").c_str(), 0755);  // the collision
  ::mkdir(node.Sub("HOLD/LOST1.TXT").c_str(), 0755);  // the unknown area
  ChildOutcome out = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}));
  ASSERT_EQ(out.exit_code, 0) << out.output;
  for (const char* name : {"CLASH.TXT", "SWEEP003.TIC", "LOST1.TXT", "SWEEP004.TIC"})
    EXPECT_TRUE(HostFileExists(node.Sub(std::string("IN/") + name))) << name << "\n" << out.output;
  EXPECT_FALSE(HostFileExists(node.Sub("HOLD/SWEEP003.TIC")));
  EXPECT_FALSE(HostFileExists(node.Sub("HOLD/SWEEP004.TIC")));
}

}  // namespace
