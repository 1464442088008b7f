#include "platform/program_run.h"

#include <gtest/gtest.h>

namespace {

using dos::ProgramRun;
using Ending = ProgramRun::Ending;

// Each kind gives its number, and the number's parts read back from it.
TEST(ProgramRunTest, EveryKindGivesItsNumberAndItsParts) {
  const struct {
    ProgramRun run;
    uint16_t code;
    Ending ending;
    int exit_code;
    int signal;
    int start_error;
  } cases[] = {
      {ProgramRun::Exited(0), 0, Ending::kExited, 0, 0, 0},
      {ProgramRun::Exited(255), 255, Ending::kExited, 255, 0, 0},
      {ProgramRun::Signalled(15), 256 + 15, Ending::kSignalled, -1, 15, 0},
      {ProgramRun::NotStarted(512), 512, Ending::kNotStarted, -1, 0, 0},
      {ProgramRun::NotStarted(519), 519, Ending::kNotStarted, -1, 0, 0},
      {ProgramRun::NotStarted(768 + 5), 768 + 5, Ending::kNotStarted, -1, 0, 5},
      {ProgramRun::NotStarted(1536 + 2), 1536 + 2, Ending::kNotStarted, -1, 0, 0},
      {ProgramRun::Stopped(ProgramRun::Bound::kTime), 1792, Ending::kStopped, -1, 0, 0},
      {ProgramRun::Stopped(ProgramRun::Bound::kGrowth), 1793, Ending::kStopped, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const ProgramRun& run = c.run;
    EXPECT_EQ(run.ending(), c.ending) << c.code;
    EXPECT_EQ(run.code(), c.code);
    EXPECT_EQ(run.exit_code(), c.exit_code) << c.code;
    EXPECT_EQ(run.signal(), c.signal) << c.code;
    EXPECT_EQ(run.start_error(), c.start_error) << c.code;
    EXPECT_EQ(run.started(), c.ending != Ending::kNotStarted) << c.code;
    EXPECT_EQ(run.stopped_at_limit(), dos::StoppedAtLimit(c.code)) << c.code;
  }
}

// A run the notice hook cancelled never started, whatever number it gave,
// even one that looks like an exit code.
TEST(ProgramRunTest, ACancelledRunDidNotStartWhateverItsNumber) {
  ProgramRun run = ProgramRun::NotStarted(7);
  EXPECT_FALSE(run.started());
  EXPECT_FALSE(run.exited());
  EXPECT_FALSE(run.succeeded());
  EXPECT_EQ(run.exit_code(), -1);
  EXPECT_EQ(run.code(), 7);
  EXPECT_TRUE(ProgramRun::Exited(0).succeeded());
  EXPECT_FALSE(ProgramRun::Exited(1).succeeded());
}

}  // namespace
