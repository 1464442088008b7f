// A listing entry is appended whole or not at all, whichever write of the
// import's listing step fails: the BBS reads the listing as it stands.
#include <gtest/gtest.h>

#include <cerrno>

#include "bbs/listing.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tests/support/fault_injection.h"
#include "tools/node_kit/temp_node.h"

namespace {

const std::string kOld = "OLD.ZIP           100  03-01-26 An old file\r\n";

// A pass-through area holding FILES.LST and the imported file.
void BuildArea(const TempDir& dir) {
  MakeDirs(dir.Sub("PASS"));
  MakeDirs(dir.Sub("WORK"));
  WriteFileBytes(dir.Sub("PASS/FILES.LST"), kOld);
  WriteFileBytes(dir.Sub("PASS/NEW.ZIP"), std::string(1234, 'x'));
}

std::function<int()> ListOneFile(const std::string& root) {
  return [root] {
    FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
    Console console;
    RunContext ctx(console, clock);
    ctx.SetupToLoad().config.PassThroughPath = root + "/PASS\\";
    ctx.SetupToLoad().work_dir = root + "/WORK\\";
    AreaRecord area;
    area.BbsAreaNumber = 0;
    // Long enough to wrap into three lines: an entry of several writes.
    std::string desc(120, 'd');
    for (size_t i = 9; i < desc.size(); i += 10) desc[i] = ' ';
    Status listed = AppendListingEntry(ctx.io, ctx.setup, area, "NEW.ZIP", desc, DescriptionLines{},
                                       Repeat::kFirstTime);
    return listed ? 0 : ExitCodeOf(listed.error());
  };
}

TEST(FaultListing, AFullDiskAtAnyWriteLeavesTheListingAsBeforeOrWithTheWholeEntry) {
  TempDir ref;
  BuildArea(ref);
  ChildOutcome counted = RunWithFaults(ref.path(), FaultPlan{}, ListOneFile(ref.path()), 30, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  const std::string whole = ReadFileBytes(ref.Sub("PASS/FILES.LST"));
  ASSERT_GT(whole.size(), kOld.size() + 100);

  int tried = 0;
  for (uint64_t point = 1; point <= counted.calls; ++point) {
    if (!CanFailWithNoSpace(counted.kinds[point - 1])) continue;
    TempDir dir;
    BuildArea(dir);
    RunWithFaults(dir.path(), FaultPlan{FaultAction::kFail, point, ENOSPC, true},
                  ListOneFile(dir.path()));
    std::string now = ReadFileBytes(dir.Sub("PASS/FILES.LST"));
    EXPECT_TRUE(now == kOld || now == whole) << "full from call " << point << ":\n" << now;
    ++tried;
  }
  EXPECT_GT(tried, 3);
}

}  // namespace
