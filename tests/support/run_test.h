// A unit test of code that takes the run's context: a temporary directory,
// a console that writes into `out`, a fixed clock and the context over
// them. A test of code that reads names relative to the node adds its own
// ScopedCurrentDirectory on `tmp`.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tools/node_kit/temp_node.h"

class RunTest : public ::testing::Test {
 protected:
  explicit RunTest(DosDateTime now = DosDateTime{}) : clock(now) {}

  TempDir tmp;
  std::string out;
  Console console{&out};
  FixedClock clock;
  RunContext ctx{console, clock};
};
