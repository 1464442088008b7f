#include "outbound/flow_names.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  FidoAddress address;
  FlowFlavour flavour;
  uint16_t default_zone;
  const char* directory;
  const char* flow_file;
  const char* busy_flag;
};

TEST(FlowNamesFor, NamesEachZoneNodeAndPointInLowerCase) {
  const NameCase cases[] = {
      {{2, 5020, 1, 0}, FlowFlavour::kNormal, 2, "/o", "/o/139c0001.flo", "/o/139c0001.bsy"},
      {{2, 250, 10, 0}, FlowFlavour::kHold, 2, "/o", "/o/00fa000a.hlo", "/o/00fa000a.bsy"},
      {{2, 250, 10, 0}, FlowFlavour::kCrash, 2, "/o", "/o/00fa000a.clo", "/o/00fa000a.bsy"},
      {{2, 250, 10, 0}, FlowFlavour::kDirect, 2, "/o", "/o/00fa000a.dlo", "/o/00fa000a.bsy"},
      {{2, 250, 10, 7},
       FlowFlavour::kHold,
       2,
       "/o/00fa000a.pnt",
       "/o/00fa000a.pnt/00000007.hlo",
       "/o/00fa000a.pnt/00000007.bsy"},
      {{1, 229, 426, 0},
       FlowFlavour::kNormal,
       2,
       "/o.001",
       "/o.001/00e501aa.flo",
       "/o.001/00e501aa.bsy"},
      {{4095, 65535, 65535, 65535},
       FlowFlavour::kNormal,
       2,
       "/o.fff/ffffffff.pnt",
       "/o.fff/ffffffff.pnt/0000ffff.flo",
       "/o.fff/ffffffff.pnt/0000ffff.bsy"},
      {{2, 250, 10, 0},
       FlowFlavour::kNormal,
       1,
       "/o.002",
       "/o.002/00fa000a.flo",
       "/o.002/00fa000a.bsy"},
  };
  for (const NameCase& c : cases) {
    FlowNames n = FlowNamesFor("/o", c.address, c.flavour, c.default_zone);
    EXPECT_EQ(n.directory, c.directory) << c.flow_file;
    EXPECT_EQ(n.flow_file, c.flow_file);
    EXPECT_EQ(n.busy_flag, c.busy_flag);
  }
}

TEST(FlavourOfRouting, HoldCrashDirectElseNormal) {
  const struct {
    int routing;  // -1: no node record
    FlowFlavour flavour;
  } cases[] = {
      {-1, FlowFlavour::kNormal}, {0, FlowFlavour::kNormal}, {1, FlowFlavour::kHold},
      {2, FlowFlavour::kCrash},   {3, FlowFlavour::kNormal}, {4, FlowFlavour::kDirect},
      {5, FlowFlavour::kNormal},  {7, FlowFlavour::kNormal},
  };
  for (const auto& c : cases) {
    uint16_t routing = uint16_t(c.routing);
    EXPECT_EQ(FlavourOfRouting(c.routing < 0 ? nullptr : &routing), c.flavour) << c.routing;
  }
}

TEST(FlowLine, PrefixSaysWhatTheMailerDoesAfterSending) {
  const struct {
    AfterSending after;
    const char* line;
  } cases[] = {
      {AfterSending::kKeep, "/srv/out/TI000001.TIC\n"},
      {AfterSending::kDelete, "^/srv/out/TI000001.TIC\n"},
      {AfterSending::kTruncate, "#/srv/out/TI000001.TIC\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FlowLine(c.after, "/srv/out/TI000001.TIC"), c.line);
}

// The area's file is never deleted by the mailer; the TIC written for the
// downlink always is, so sent TICs do not pile up in the outbound.
TEST(FlowLine, ADownlinksFileIsKeptAndItsTicDeleted) {
  EXPECT_EQ(DownlinkFlowLines("/srv/fido/pass/GAME.ZIP", "/srv/fido/out/TI000001.TIC"),
            "/srv/fido/pass/GAME.ZIP\n^/srv/fido/out/TI000001.TIC\n");
}

}  // namespace
