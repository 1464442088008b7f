#include <gtest/gtest.h>

#include "config/system_config.h"
#include "core/run_context.h"
#include "processor/startup.h"
#include "tools/node_kit/temp_node.h"

namespace {

// A data file the run cannot start without ends it with exit code 1, after
// its line, as a value the entry acts on: nothing after it is read.
TEST(LoadConfigurationTest, AMissingDataFileEndsTheRunWithItsLine) {
  const struct {
    bool system_file;
    const char* last_line;
  } cases[] = {
      {false, "Unable to open TICBBS.DAT!\n"},
      {true, "Unable to open TICAREAS.DAT!\n"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    ScopedCurrentDirectory in_node{tmp.path()};
    if (c.system_file)
      WriteFileBytes(tmp.Sub("TICBBS.DAT"), AsBytes(EncodeSystemConfig(SystemConfig{})));
    std::string out;
    Console console{&out};
    FixedClock clock{DosDateTime{}};
    RunContext ctx{console, clock};
    Status loaded = LoadConfiguration(ctx);
    ASSERT_FALSE(loaded) << c.last_line;
    EXPECT_EQ(loaded.error().exit_code, 1);
    EXPECT_TRUE(out.ends_with(c.last_line)) << out;
    EXPECT_FALSE(ctx.io.log_enabled);  // the log comes after: not opened
  }
}

}  // namespace
