// Whole-program runs of loop prevention ([loops] prevent): three hubs in a
// ring, each forwarding to the next, and a TIC with a very long SEEN-BY.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "common/fido_address.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/message_bytes.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

// The addresses of a TIC's Seenby lines, in their order.
std::vector<std::string> SeenByOf(const std::string& tic) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = tic.find("Seenby ", at)) != std::string::npos) {
    size_t end = tic.find("\r\n", at);
    std::string value = tic.substr(at + 7, end - at - 7);
    out.push_back(value.substr(value.find_first_not_of(' ')));
    at = end;
  }
  return out;
}

// One hub of the ring: address 2:250/<n>, area RING (pass-through, files
// overwritten) with the next hub as its only downlink; every node has the
// password RING.
struct Hub {
  Hub(int n, int next, bool prevent_loops) : address("2:250/" + std::to_string(n)) {
    LayOutNode(node, address);
    bbs.Write({0});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    c.HubMode = true;
    AreaRecord area = MakeArea("RING", 0);
    area.UseAka = c.MainAka;
    area.Overwrite = true;
    area.Downlinks[0] = ParseAddress("2:250/" + std::to_string(next));
    node.areas = {area};
    for (int k : {1, 2, 3, 100})
      node.nodes.push_back(MakeNode("2:250/" + std::to_string(k), "RING"));
    if (prevent_loops) WriteFileBytes(node.Sub("ferro.toml"), "[loops]\nprevent = true\n");
  }
  RunResult Run() {
    node.WriteDataFiles();
    return node.Run({}, "2026-03-07 14:05:09");
  }
  // What the hub sent: the files its attaches name, moved into the next
  // hub's inbound as a mailer would; the messages and TICs are gone after.
  size_t SendTo(Hub& next) {
    size_t sent = 0;
    for (const std::string& name : ListDir(node.Sub("NETMAIL"))) {
      std::string file = Subject(ReadFileBytes(node.Sub("NETMAIL/" + name)));
      WriteFileBytes(next.node.Sub("IN/" + file.substr(file.rfind('/') + 1)), ReadFileBytes(file));
      ::unlink(node.Sub("NETMAIL/" + name).c_str());
      ++sent;
    }
    for (const std::string& name : ListDir(node.Sub("OUT")))
      ::unlink(node.Sub("OUT/" + name).c_str());
    return sent;
  }
  std::string Log() const { return ReadFileBytes(node.Sub("FERRO.LOG")); }

  std::string address;
  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
};

// The TIC the uplink 2:250/100 sends into hub A.
void Arrive(Hub& a) {
  WriteFileBytes(a.node.Sub("IN/GAME.ZIP"), "zipbytes");
  WriteFileBytes(a.node.Sub("IN/A.TIC"),
                 "Area RING\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/100\r\n"
                 "Origin 2:250/100\r\nCrc 1A2B3C4D\r\nPw RING\r\nSeenby 2:250/100\r\n");
}

// A -> B -> C -> A, each run once; how many messages each sent.
struct Ring {
  explicit Ring(bool a_on, bool b_on, bool c_on) {
    a = std::make_unique<Hub>(1, 2, a_on);
    b = std::make_unique<Hub>(2, 3, b_on);
    c = std::make_unique<Hub>(3, 1, c_on);
  }
  std::unique_ptr<Hub> a, b, c;
};

TEST(LoopScenario, WithoutPreventionTheFileGoesRoundAgain) {
  Ring ring(false, false, false);
  Arrive(*ring.a);
  ASSERT_EQ(ring.a->Run().exit_code, 0);
  ASSERT_EQ(ring.a->SendTo(*ring.b), 2u);
  ASSERT_EQ(ring.b->Run().exit_code, 0);
  ASSERT_EQ(ring.b->SendTo(*ring.c), 2u);
  ASSERT_EQ(ring.c->Run().exit_code, 0);
  ASSERT_EQ(ring.c->SendTo(*ring.a), 2u);  // back to A
  RunResult r = ring.a->Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Sending File To : 2:250/2\n")) << r.out;  // and round again
  EXPECT_FALSE(Has(r.out, "Already Seen By")) << r.out;
  EXPECT_EQ(ring.a->SendTo(*ring.b), 2u);
}

TEST(LoopScenario, ANodeThatHasTheFileDoesNotGetItAgain) {
  Ring ring(true, true, true);
  Arrive(*ring.a);
  ASSERT_EQ(ring.a->Run().exit_code, 0);
  ASSERT_EQ(ring.a->SendTo(*ring.b), 2u);
  ASSERT_EQ(ring.b->Run().exit_code, 0);
  ASSERT_EQ(ring.b->SendTo(*ring.c), 2u);
  // What C received from B: A's lines (the uplink, B, A) and then C.
  std::string tic;
  for (const std::string& name : ListDir(ring.c->node.Sub("IN")))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TIC")
      tic = ReadFileBytes(ring.c->node.Sub("IN/" + name));
  // B itself is listed by A already, so once.
  std::vector<std::string> want = {"2:250/100", "2:250/2", "2:250/1", "2:250/3"};
  EXPECT_EQ(SeenByOf(tic), want) << tic;
  RunResult r = ring.c->Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // C's downlink A is in the SEEN-BY: the ring stops here.
  EXPECT_TRUE(Has(r.out, "Already Seen By : 2:250/1\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "Sending File To")) << r.out;
  EXPECT_TRUE(Has(ring.c->Log(), "Already Seen By : 2:250/1\r\n"));
  EXPECT_EQ(ring.c->SendTo(*ring.a), 0u);
  EXPECT_TRUE(HostFileExists(ring.c->node.Sub("PASS/GAME.ZIP")));  // C keeps its copy
}

TEST(LoopScenario, ACopyBackFromAClassicNodeGoesNowhere) {
  Ring ring(true, true, false);  // C forwards the classic way
  Arrive(*ring.a);
  ASSERT_EQ(ring.a->Run().exit_code, 0);
  ASSERT_EQ(ring.a->SendTo(*ring.b), 2u);
  ASSERT_EQ(ring.b->Run().exit_code, 0);
  ASSERT_EQ(ring.b->SendTo(*ring.c), 2u);
  ASSERT_EQ(ring.c->Run().exit_code, 0);
  ASSERT_EQ(ring.c->SendTo(*ring.a), 2u);
  RunResult r = ring.a->Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Already Seen By : 2:250/2\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "Sending File To")) << r.out;
  EXPECT_EQ(ring.a->SendTo(*ring.b), 0u);
  EXPECT_TRUE(ListDir(ring.a->node.Sub("IN")).empty());  // imported, not left
}

// A hub with two downlinks and a TIC whose SEEN-BY has 10,000 lines, one of
// them naming the second downlink in a 2D form.
struct LongSeenBy {
  explicit LongSeenBy(bool prevent_loops) : hub(1, 2, prevent_loops) {
    hub.node.areas[0].Downlinks[1] = ParseAddress("1:100/6");
    hub.node.nodes.push_back(MakeNode("1:100/6", "SIXPW"));
    std::string text =
        "Area RING\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/100\r\n"
        "Origin 2:250/100\r\nCrc 1A2B3C4D\r\nPw RING\r\n";
    for (int i = 0; i < 10000; ++i)
      text += i == 7777
                  ? "Seenby 1:99/1 100/6 7\r\n"
                  : "Seenby 3:" + std::to_string(i / 100) + "/" + std::to_string(i % 100) + "\r\n";
    WriteFileBytes(hub.node.Sub("IN/GAME.ZIP"), "zipbytes");
    WriteFileBytes(hub.node.Sub("IN/A.TIC"), text);
  }
  Hub hub;
};

TEST(LoopScenario, TenThousandSeenByLines) {
  for (bool on : {false, true}) {
    LongSeenBy node(on);
    RunResult r = node.hub.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Sending File To : 2:250/2\n")) << on;
    EXPECT_EQ(Has(r.out, "Sending File To : 1:100/6\n"), !on) << r.out;
    EXPECT_EQ(Has(r.out, "Already Seen By : 1:100/6\n"), on) << r.out;
    std::vector<std::string> out = ListDir(node.hub.node.Sub("OUT"));
    ASSERT_EQ(out.size(), on ? 1u : 2u);
    std::string tic = ReadFileBytes(node.hub.node.Sub("OUT/" + out[0]));
    EXPECT_TRUE(Has(tic, "Seenby   3:99/99\r\n"));
    EXPECT_TRUE(Has(tic, "Seenby   1:99/1 100/6 7\r\n"));
    EXPECT_EQ(Has(tic, "Seenby  2:250/2\r\n"), on);
    EXPECT_TRUE(Has(tic, "Seenby  2:250/1\r\n"));
  }
}

}  // namespace
