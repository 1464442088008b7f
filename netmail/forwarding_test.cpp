#include "netmail/forwarding.h"

#include <gtest/gtest.h>

#include "netmail/stored_message.h"
#include "processor/core/node_list.h"
#include "processor/core/run_context.h"
#include "processor/core/tic_file.h"
#include "tests/support/message_bytes.h"
#include "tests/support/temp_node.h"

namespace {

class ForwardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"netmail", "out", "pass"}) MakeDirs(tmp.Sub(d));
    WriteFileBytes(tmp.Sub("pass/GAME.ZIP"), "zip");
    ctx.config.HubMode = true;
    ctx.config.NetmailPath = tmp.Sub("netmail") + "\\";
    ctx.config.OutboundPath = tmp.Sub("out") + "\\";
    ctx.config.PassThroughPath = tmp.Sub("pass") + "\\";
    NodeRecord point = MakeNode("1:100/5.3", "POINTPW");
    point.KillFileType = 1;
    point.RoutingType = 2;
    AddNode(ctx, point);
    AddNode(ctx, MakeNode("1:100/6", "SIXPW"));
    ctx.current_area = MakeArea("GAMES");
    ctx.current_area.UseAka = ParseAddress("2:250/1");
    ctx.current_area.Downlinks[2] = ParseAddress("1:100/5.3");   // slot 3
    ctx.current_area.Downlinks[16] = ParseAddress("1:100/6");    // slot 17
    ctx.seen_by.Add("2:250/100");
    ctx.path.Add("2:250/100 1234567890 Sat Mar 07 14:05:00 2026 UTC+0000");
    tic.Area = "GAMES";
    tic.File = "GAME.ZIP";
    tic.Desc = "A game";
    tic.Origin = "2:250/100";
    tic.Crc = "1A2B3C4D";
    tic.From = "2:250/100";
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (int n = 2; HostFileExists(tmp.Sub("netmail/" + std::to_string(n) + ".msg")); ++n)
      out.push_back(ReadFileBytes(tmp.Sub("netmail/" + std::to_string(n) + ".msg")));
    return out;
  }

  TempDir tmp;
  std::string out;
  Console console{&out};
  FixedClock clock{DateTimeAt(2026, 3, 7, 14, 5, 9)};
  RunContext ctx{console, clock};
  TicInfo tic;
};

TEST_F(ForwardTest, EachDownlinkGetsTheFileAndAFreshTic) {
  ForwardToDownlinks(ctx, tic);
  EXPECT_EQ(out, "Sending File To : 1:100/5.3\nSending File To : 1:100/6\n");

  std::vector<std::string> tics = ListDir(tmp.Sub("out"));
  ASSERT_EQ(tics.size(), 2u);
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 4u);
  const uint16_t attach = msg::kAttrPrivate | msg::kAttrFileAttach;
  // File, TIC, file, TIC; only the point's TIC carries its FLAG line.
  EXPECT_EQ(Subject(m[0]), tmp.Sub("pass/GAME.ZIP"));
  EXPECT_EQ(Word(m[0], 186), attach | msg::kAttrCrash);
  EXPECT_EQ(m[0].substr(190), std::string("\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\r") + '\0');
  EXPECT_EQ(Word(m[1], 186), attach | msg::kAttrCrash);
  EXPECT_EQ(m[1].substr(190),
            std::string("\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\rFLAG KFS\r") + '\0');
  EXPECT_EQ(Subject(m[2]), tmp.Sub("pass/GAME.ZIP"));
  EXPECT_EQ(Word(m[2], 186), attach);
  EXPECT_EQ(Word(m[3], 186), attach);
  EXPECT_EQ(m[3].substr(190), std::string("\x01INTL 1:100/6 2:250/1\r") + '\0');

  // Each TIC attach names a TIC written for that downlink.
  for (int i : {1, 3}) {
    std::string name = Subject(m[i]);
    ASSERT_EQ(name.rfind(tmp.Sub("out/"), 0), 0u) << name;
    std::string t = ReadFileBytes(name);
    bool to_point = i == 1;
    EXPECT_NE(t.find(to_point ? "To 1:100/5.3\r\n" : "To 1:100/6\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find(to_point ? "Pw POINTPW\r\n" : "Pw SIXPW\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("From 2:250/1\r\n"), std::string::npos) << t;
    size_t their_path = t.find("Path 2:250/100 1234567890");
    size_t our_path = t.find("Path 2:250/1 ");
    size_t their_seenby = t.find("Seenby  2:250/100\r\n");
    size_t our_seenby = t.find("Seenby  2:250/1\r\n");
    EXPECT_LT(their_path, our_path) << t;
    EXPECT_LT(their_seenby, our_seenby) << t;
    EXPECT_NE(our_seenby, std::string::npos) << t;
  }
}

TEST_F(ForwardTest, NothingWhenNotAHub) {
  ctx.config.HubMode = false;
  ForwardToDownlinks(ctx, tic);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(ListDir(tmp.Sub("netmail")).empty());
  EXPECT_TRUE(ListDir(tmp.Sub("out")).empty());
}

TEST_F(ForwardTest, TicsAreWrittenEvenWithoutANetmailDirectory) {
  ctx.config.NetmailPath = tmp.Sub("gone") + "\\";
  ForwardToDownlinks(ctx, tic);
  EXPECT_EQ(ListDir(tmp.Sub("out")).size(), 2u);
}

}  // namespace
