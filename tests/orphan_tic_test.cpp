// A TIC whose file has not come, on a node laid out as a sysop lays one out:
// it waits orphan_hours from its modification time, saying so on every run,
// then goes to HOLD or, with KillOrphanTics, is deleted. The clock is moved
// with faketime; the TIC's age with its modification time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kLostTic = {"Area FDNTEST",
                                           "File LOST.TXT",
                                           "Desc A file a session late",
                                           "From 2:250/100",
                                           "Origin 2:250/100",
                                           "Pw UPLINK",
                                           "Magic LATE",
                                           "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC",
                                           "Seenby 2:250/100"};

constexpr const char* kNow = "2026-03-07 14:05:09";

// The TIC's modification time, local as the clock ferro reads.
void SetModified(const SysopNode& node, const std::string& relative, const std::string& when) {
  const std::string command = "touch -d '" + when + "' '" + node.Sub(relative) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A node with KillOrphanTics as given, a magic-name listing, and ferro.toml
// holding `settings` after the [outbound] table of `outbound`.
void MakeNode(SysopNode& node, bool kill, const std::string& outbound,
              const std::string& settings) {
  node.settings_lines += std::string("kill_orphan_tics = ") + (kill ? "true" : "false") +
                         "\nmagic_file = \"MAGIC.LST\"\n";
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings("[outbound]\nmode = \"" + outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n" + settings);
}

// ferro at `when`. Its file times are left unshifted (faketime would move
// them by the clock's offset), so a time set with touch reads as set.
RunResult RunAt(SysopNode& node, const std::string& when,
                const std::vector<std::string>& args = {}) {
  return node.Run(args, when, {"NO_FAKE_STAT=1"});
}

class OrphanTic : public testing::TestWithParam<std::string> {};

// The case the classic deletion on first sight got wrong: the TIC comes a
// session before its file. It waits, with a line each run, and its file is
// imported and forwarded when it comes, KillOrphanTics or not.
TEST_P(OrphanTic, WaitsForAFileThatComesASessionLater) {
  SysopNode node;
  MakeNode(node, true, GetParam(), "");
  node.Tic("LOST0001.TIC", kLostTic);
  SetModified(node, "in/LOST0001.TIC", "2026-03-07 10:05:09");

  const std::string waiting =
      "Waiting For File: LOST0001.TIC - LOST.TXT has not arrived since 03/07/26 10:05:09 "
      "(4 of 24 hours)";
  for (int run = 0; run < 2; ++run) {
    RunResult r = RunAt(node, kNow);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Found : LOST0001.TIC\n" + waiting + "\n")) << r.out;
    EXPECT_EQ(node.In(), std::vector<std::string>{"LOST0001.TIC"});
  }
  EXPECT_TRUE(Has(node.Log(), waiting)) << node.Log();
  // Waiting writes no magic line: it would be written again on every run.
  EXPECT_FALSE(HostFileExists(node.Sub("MAGIC.LST")));

  WriteFileBytes(node.Sub("in/LOST.TXT"), "late bytes");
  RunResult r = RunAt(node, "2026-03-08 09:00:00");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFileBytes(node.util().file_path + "/LOST.TXT"), "late bytes") << r.out;
  EXPECT_TRUE(node.In().empty()) << r.out;
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/8")) << node.Log();
  EXPECT_TRUE(Has(ReadFileBytes(node.Sub("MAGIC.LST")), "LATE")) << r.out;
}

// Held as an orphan, the TIC comes back with --release; once its file is
// there, the next run imports and forwards it.
TEST_P(OrphanTic, AHeldOrphanIsReleasedAndImported) {
  SysopNode node;
  MakeNode(node, false, GetParam(), "[receipt]\norphan_hours = 48\n");
  node.Tic("LOST0001.TIC", kLostTic);
  SetModified(node, "in/LOST0001.TIC", "2026-03-05 10:05:09");
  RunResult held = RunAt(node, kNow);
  ASSERT_EQ(held.exit_code, 0) << held.out << held.err;
  EXPECT_EQ(ListDir(node.Sub("HOLD")), std::vector<std::string>{"LOST0001.TIC"}) << held.out;

  RunResult released = RunAt(node, kNow, {"--release", "LOST0001.TIC"});
  ASSERT_EQ(released.exit_code, 0) << released.out << released.err;
  EXPECT_EQ(node.In(), std::vector<std::string>{"LOST0001.TIC"}) << released.out;
  EXPECT_TRUE(ListDir(node.Sub("HOLD")).empty());

  WriteFileBytes(node.Sub("in/LOST.TXT"), "found at last");
  RunResult r = RunAt(node, kNow);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFileBytes(node.util().file_path + "/LOST.TXT"), "found at last") << r.out;
  EXPECT_TRUE(node.In().empty()) << r.out;
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/8")) << node.Log();
}

INSTANTIATE_TEST_SUITE_P(Outbound, OrphanTic, testing::Values("msg", "bso"),
                         [](const testing::TestParamInfo<std::string>& tested) {
                           return tested.param == "msg" ? std::string("Attaches")
                                                        : std::string("FlowFiles");
                         });

// What becomes of an orphan by its age, orphan_hours and KillOrphanTics.
enum class Fate { kWaits, kHeld, kDeleted };

struct AgeCase {
  const char* name;
  const char* settings;  // ferro.toml lines after [outbound]
  bool kill;
  const char* modified;  // the TIC's modification time; the clock reads kNow
  Fate fate;
  const char* line;  // the line after "Found", on the console and in the log
};

class OrphanByAge : public testing::TestWithParam<AgeCase> {};

TEST_P(OrphanByAge, WaitsThenIsHeldOrDeleted) {
  const AgeCase& c = GetParam();
  SysopNode node;
  MakeNode(node, c.kill, "msg", c.settings);
  node.Tic("LOST0001.TIC", kLostTic);
  SetModified(node, "in/LOST0001.TIC", c.modified);
  RunResult r = RunAt(node, kNow);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, std::string("Found : LOST0001.TIC\n") + c.line + "\n")) << r.out;
  EXPECT_TRUE(Has(node.Log(), c.line)) << node.Log();
  const bool held = c.fate == Fate::kHeld;
  EXPECT_EQ(Has(r.out, "Moving to Temp Directory for Sysop Review"), held) << r.out;
  EXPECT_EQ(ListDir(node.Sub("HOLD")),
            held ? std::vector<std::string>{"LOST0001.TIC"} : std::vector<std::string>{});
  EXPECT_EQ(node.In(), c.fate == Fate::kWaits ? std::vector<std::string>{"LOST0001.TIC"}
                                              : std::vector<std::string>{});
  // The classic magic line goes with the deletion, as it always did; a
  // waiting or held TIC writes none.
  EXPECT_EQ(HostFileExists(node.Sub("MAGIC.LST")), c.fate == Fate::kDeleted);
  EXPECT_EQ(Has(r.out, "Updating Magic File Names"), c.fate == Fate::kDeleted) << r.out;
  EXPECT_TRUE(Has(r.out, "Cleaning Work Directory")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrphanByAge,
    testing::Values(
        AgeCase{"FreshWaitsADayByDefault", "", false, "2026-03-07 14:00:00", Fate::kWaits,
                "Waiting For File: LOST0001.TIC - LOST.TXT has not arrived since 03/07/26 "
                "14:00:00 (0 of 24 hours)"},
        AgeCase{"PastADayGoesToHold", "", false, "2026-03-06 13:05:09", Fate::kHeld,
                "Orphan TIC      : LOST0001.TIC - LOST.TXT has not arrived since 03/06/26 "
                "13:05:09 (25 hours)"},
        AgeCase{"PastADayIsKilled", "", true, "2026-03-06 14:05:09", Fate::kDeleted,
                "Orphan Deleted  : LOST0001.TIC - LOST.TXT has not arrived since 03/06/26 "
                "14:05:09 (24 hours)"},
        AgeCase{"KilledOnlyAfterOrphanHours", "[receipt]\norphan_hours = 48\n", true,
                "2026-03-06 13:05:09", Fate::kWaits,
                "Waiting For File: LOST0001.TIC - LOST.TXT has not arrived since 03/06/26 "
                "13:05:09 (25 of 48 hours)"},
        AgeCase{"KilledPastOrphanHours", "[receipt]\norphan_hours = 48\n", true,
                "2026-03-05 13:05:09", Fate::kDeleted,
                "Orphan Deleted  : LOST0001.TIC - LOST.TXT has not arrived since 03/05/26 "
                "13:05:09 (49 hours)"},
        AgeCase{"NoWaitKillsOnFirstSight", "[receipt]\norphan_hours = 0\n", true,
                "2026-03-07 14:05:00", Fate::kDeleted,
                "Orphan Deleted  : LOST0001.TIC - LOST.TXT has not arrived since 03/07/26 "
                "14:05:00 (0 hours)"},
        // A modification time ahead of the clock counts as no wait at all;
        // the receipt check on or off, the wait is the same.
        AgeCase{"AheadOfTheClockWaits", "[receipt]\ncheck = true\n", true, "2026-03-09 08:00:00",
                Fate::kWaits,
                "Waiting For File: LOST0001.TIC - LOST.TXT has not arrived since 03/09/26 "
                "08:00:00 (0 of 24 hours)"}),
    [](const testing::TestParamInfo<AgeCase>& tested) { return std::string(tested.param.name); });

}  // namespace
