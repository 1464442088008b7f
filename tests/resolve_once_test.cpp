// How often one received file's names are looked up on its way through an
// import, on a node whose directories are stored upper-cased over
// lower-case host directories: a name is resolved once, where it enters,
// and what that found goes on to the calls that follow.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "config/host_settings.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "processor/startup.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

// The names looked up, in one spelling: upper case, "/" between
// components, no doubled or trailing separator.
std::map<std::string, int>& LookedUp() {
  static std::map<std::string, int> counts;
  return counts;
}

std::string OneSpelling(std::string_view name) {
  std::string out;
  for (char c : name) {
    char s = c == '\\' ? '/' : c;
    if (s == '/' && !out.empty() && out.back() == '/') continue;
    out += s;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return UpperCase(out);
}

void CountLookup(std::string_view name) { ++LookedUp()[OneSpelling(name)]; }

// Runs ferro's TIC pipeline in this process, the resolve observer on.
int RunObserved(const SysopNode& node) {
  ScopedCurrentDirectory in_node(node.dir());
  FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
  std::string out;
  Console console(&out);
  RunContext ctx(console, clock);
  Result<HostSettings> settings = LoadHostSettings({kHostSettingsFileName, false});
  if (!settings) return -1;
  ctx.SetupToLoad().settings = std::move(settings).value();
  LookedUp().clear();
  dos::SetResolveObserver(CountLookup);
  int rc = RunFerro(ctx, dos::LockWait::kNoWait);
  dos::SetResolveObserver(nullptr);
  return rc;
}

int TimesLookedUp(const std::string& host_path) {
  auto it = LookedUp().find(OneSpelling(host_path));
  return it == LookedUp().end() ? 0 : it->second;
}

struct Walk {
  const char* name;
  const char* outbound;
};

class ResolvedOnce : public testing::TestWithParam<Walk> {};

TEST_P(ResolvedOnce, EachStepLooksUpTheReceivedFileOnce) {
  SysopNode node;
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + GetParam().outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  node.Tic("A.TIC", UplinkTic("FDNTEST", "UPLOAD.TXT", "An upload", false), "UPLOAD.TXT",
           "upload bytes");
  ASSERT_EQ(RunObserved(node), 0) << node.Log();
  ASSERT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << node.Log();

  // The received file: looked at as it arrives (its size and identity);
  // the move renames it from where that look found it.
  EXPECT_EQ(TimesLookedUp(node.Sub("in/UPLOAD.TXT")), 1);
  // Where it went: named once, by the move. Its touch and the forwarding
  // step (the attaches or flow lines) take the path the rename went to; the
  // listing and index steps take what the arrival found.
  EXPECT_EQ(TimesLookedUp(node.util().file_path + "/UPLOAD.TXT"), 1);
  // Its TIC: found in the inbound's listing, read and deleted through what
  // that look found.
  EXPECT_EQ(TimesLookedUp(node.Sub("in/A.TIC")), 1);

  std::string seen;
  for (const auto& [name, times] : LookedUp())
    if (Has(name, "UPLOAD.TXT") || Has(name, "A.TIC"))
      seen += name + ": " + std::to_string(times) + "\n";
  RecordProperty("looked_up", seen);
  std::printf("%s", seen.c_str());
}

INSTANTIATE_TEST_SUITE_P(Outbounds, ResolvedOnce,
                         testing::Values(Walk{"Attaches", "msg"}, Walk{"FlowFiles", "bso"}),
                         [](const testing::TestParamInfo<Walk>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
