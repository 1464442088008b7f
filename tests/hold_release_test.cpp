// `ferro --release`: what waits in HOLD goes back to the inbound, and the
// next run takes it as if it had just come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

class HoldRelease : public SmallNodeTest {
 protected:
  std::vector<std::string> Hold() const { return ListDir(node.Sub("HOLD")); }
};

// A wrong password holds nothing (the TIC stays in the inbound), so the
// held TIC is made the way the run leaves one: TIC and file in HOLD.
TEST_F(HoldRelease, AReleasedTicIsImportedByTheNextRun) {
  MakeDirs(node.Sub("HOLD"));
  WriteFileBytes(node.Sub("HOLD/A.TIC"),
                 "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/100\r\nPw UPLINK\r\n");
  WriteFileBytes(node.Sub("HOLD/GAME.ZIP"), "bytes");
  RunResult r = Run({"--release", "a.tic"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Released        : A.TIC with GAME.ZIP to the inbound")) << r.out;
  EXPECT_TRUE(Has(Log(), "Released        : A.TIC with GAME.ZIP to the inbound\r\n")) << Log();
  EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  EXPECT_TRUE(Hold().empty());
  r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(In().empty());
  EXPECT_TRUE(HostFileExists(util.file_path + "/GAME.ZIP"));
}

TEST_F(HoldRelease, EachTicSaysWhetherItWasReleased) {
  struct Case {
    std::string word;
    std::vector<std::string> in_before;  // already in the inbound
    int exit_code;
    std::vector<std::string> lines;  // console, in order of the TICs
    std::vector<std::string> hold_after;
  } cases[] = {
      {"all",
       {},
       0,
       {"Released        : A.TIC with GAME.ZIP to the inbound",
        "Released        : B.TIC without a file (HOLD has none) to the inbound"},
       {"LOOSE.ZIP"}},
      {"B*.TIC",
       {},
       0,
       {"Released        : B.TIC without a file"},
       {"A.TIC", "GAME.ZIP", "LOOSE.ZIP"}},
      {"all",
       {"GAME.ZIP"},
       1,
       {"Not Released    : A.TIC - GAME.ZIP is in the inbound already", "Released        : B.TIC",
        "1 of 2 TICs stay in HOLD"},
       {"A.TIC", "GAME.ZIP", "LOOSE.ZIP"}},
      {"all",
       {"B.TIC"},
       1,
       {"Not Released    : B.TIC - a TIC of that name is in the inbound"},
       {"B.TIC", "LOOSE.ZIP"}},
      {"C.TIC",
       {},
       1,
       {"No TIC in HOLD matches C.TIC"},
       {"A.TIC", "B.TIC", "GAME.ZIP", "LOOSE.ZIP"}},
      {"LOOSE.ZIP",
       {},
       1,
       {"No TIC in HOLD matches LOOSE.ZIP"},
       {"A.TIC", "B.TIC", "GAME.ZIP", "LOOSE.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + (c.in_before.empty() ? "" : " with " + c.in_before[0]));
    ::system(("rm -rf '" + node.Sub("IN") + "'/* '" + node.Sub("HOLD") + "'").c_str());
    MakeDirs(node.Sub("HOLD"));
    WriteFileBytes(node.Sub("HOLD/A.TIC"), "Area FDNTEST\r\nFile GAME.ZIP\r\nFrom 2:250/100\r\n");
    WriteFileBytes(node.Sub("HOLD/GAME.ZIP"), "held");
    WriteFileBytes(node.Sub("HOLD/B.TIC"), "Area FDNTEST\r\nFile GONE.ZIP\r\nFrom 2:250/100\r\n");
    WriteFileBytes(node.Sub("HOLD/LOOSE.ZIP"), "no TIC names it");
    for (const std::string& name : c.in_before) WriteFileBytes(node.Sub("IN/" + name), "mine");
    RunResult r = Run({"--release", c.word});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = r.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_EQ(Hold(), c.hold_after);
    // Nothing already in the inbound is replaced.
    for (const std::string& name : c.in_before)
      EXPECT_EQ(ReadFileBytes(node.Sub("IN/" + name)), "mine");
    if (c.exit_code != 0) {
      EXPECT_TRUE(Has(r.err, "ferro: exit code 1, a fatal condition: ")) << r.err;
    }
  }
}

}  // namespace
