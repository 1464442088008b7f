// Whole-program runs with TICs as today's peers write them: addresses with
// domains, tabs and trailing blanks, long names and long descriptions; the
// host settings file; ferro's own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/message_bytes.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

class NetworkTest : public SmallNodeTest {};

// The same node however its address is spelled: a domain or a trailing
// blank no longer reads as node 0, which matched no record and so skipped
// the password check.
TEST_F(NetworkTest, ASenderIsTheSameNodeHoweverItsAddressIsSpelled) {
  struct Case {
    std::string from, area, pw;
    bool accepted;
    std::string line;  // in the log
  } cases[] = {
      {"2:250/100@fidonet", "FDNTEST", "WRONG", false, "Wrong Password  : A.TIC"},
      {"2:250/100 ", "FDNTEST", "WRONG", false, "Wrong Password  : A.TIC"},
      {"2:250/100@fidonet", "FDNTEST", "uplink", true, "Moving File to  : "},
      {"2:250/100@fidonet", "FROMHUB", "UPLINK", true, "Moving File to  : "},
      {" 2:250/100.0 ", "FROMHUB", "UPLINK", true, "Moving File to  : "},
      {"2:250/7@fidonet", "FDNTEST", "", true, "Moving File to  : "},  // empty password: passes
      {"1:1/1@", "FDNTEST", "", false,
       "Unknown Sender  : A.TIC - 1:1/1 has no record in TICPASS.DAT"},
      {"2:250/9", "FDNTEST", "ANY", false, "Unknown Sender  : A.TIC - 2:250/9 has no record"},
      {"   ", "FDNTEST", "", false, "Unknown Sender  : A.TIC - its From line names no node: \"\""},
      {"garbage", "FDNTEST", "", false,
       "Unknown Sender  : A.TIC - its From line names no node: \"garbage\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " / " + c.area);
    ::system(("rm -rf '" + node.Sub("IN") + "'/* '" + node.Sub("FERRO.LOG") + "' '" +
              node.Sub("PASS") + "'/* '" + util.file_path + "'/*")
                 .c_str());
    Tic("A.TIC",
        "Area " + c.area + "\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom " + c.from + "\r\nPw " + c.pw +
            "\r\n",
        "GAME.ZIP");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(Log(), c.line)) << Log();
    EXPECT_EQ(In().empty(), c.accepted) << r.out;
    if (!c.accepted) {
      EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
    }
    // A refused unknown sender is told on the console too.
    if (Has(c.line, "Unknown Sender")) {
      EXPECT_TRUE(Has(r.out, c.line)) << r.out;
    }
  }
}

TEST_F(NetworkTest, TheSettingsFileCanAcceptUnknownSendersTheClassicWay) {
  WriteFileBytes(node.Sub("ferro.toml"), "[senders]\naccept_unknown = true\n");
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/9\r\n", "GAME.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(In().empty()) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/GAME.ZIP"));
}

TEST_F(NetworkTest, ATabOrTrailingBlanksNoLongerLoseTheArea) {
  Tic("A.TIC", "Area\tFDNTEST\r\nFile\tONE.ZIP\r\nDesc\tFirst\r\nFrom\t2:250/7\r\n", "ONE.ZIP");
  Tic("B.TIC", "Area FDNTEST \r\nFile TWO.ZIP \t\r\nDesc Second\r\nFrom 2:250/7 \r\n", "TWO.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(Has(r.out, "Area Not Found")) << r.out;
  EXPECT_TRUE(In().empty()) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/ONE.ZIP"));
  EXPECT_TRUE(HostFileExists(util.file_path + "/TWO.ZIP"));
  std::string listing = ReadFileBytes(util.listing_file);
  EXPECT_TRUE(Has(listing, "First")) << listing;
}

// A name longer than the classic field was cut, the cut name was never
// found, and the TIC waited in the inbound for ever without a word.
TEST_F(NetworkTest, ANameTooLongForTheFieldGoesToHoldWithItsWholeName) {
  const std::string long_name = "ferro-" + std::string(24, 'x') + ".tar.gz";  // 37 characters
  std::string upper = long_name;
  for (char& ch : upper) ch = char(toupper(ch));
  Tic("A.TIC", "Area FDNTEST\r\nFile " + long_name + "\r\nDesc Long\r\nFrom 2:250/7\r\n",
      long_name);
  Tic("B.TIC",
      "Area FDNTEST\r\nFile " + std::string(300, 'n') + "\r\nDesc Longer\r\nFrom 2:250/7\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "File Name Too Long : " + upper +
                             "\n"
                             "Moving to Temp Directory for Sysop Review\n"))
      << r.out;
  EXPECT_TRUE(Has(Log(), "File Name Too Long : " + std::string(250, 'N') + "\r\n")) << Log();
  EXPECT_TRUE(In().empty()) << r.out;
  EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"A.TIC", "B.TIC", upper}));
  EXPECT_EQ(ReadFileBytes(node.Sub("HOLD/" + upper)), "bytes");
}

TEST_F(NetworkTest, LongDescriptionsGoOnToEveryDownlinkCutAtTheLineWidth) {
  node.config.HubMode = true;
  node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  node.areas[0].Downlinks[1] = ParseAddress("2:250/201");
  Tic("A.TIC",
      "Area FDNTEST\r\nFile GAME.ZIP\r\nLfile Game.zip\r\nDesc A game\r\nLDesc First line\r\n"
      "LDesc " +
          std::string(10000, 'x') +
          "\r\nAreadesc Test files\r\nDate 1772892309\r\n"
          "Size 5\r\nCrc 1A2B3C4D\r\nFrom 2:250/7\r\n",
      "GAME.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> out = ListDir(node.Sub("OUT"));
  ASSERT_EQ(out.size(), 2u);
  for (const std::string& name : out) {
    std::string tic = ReadFileBytes(node.Sub("OUT/" + name));
    EXPECT_TRUE(Has(tic, "Desc A game\r\nLfile Game.zip\r\nLDesc First line\r\nLDesc " +
                             std::string(249, 'x') +
                             "\r\nAreadesc Test files\r\nDate 1772892309\r\n"
                             "CRC 1A2B3C4D\r\nSize 5\r\nTo "))
        << tic;
  }
}

// A TIC that uses none of the new spellings gives the same TIC as before:
// no Size line when none came, nothing between Desc and CRC.
TEST_F(NetworkTest, AClassicTicIsForwardedAsBefore) {
  node.config.HubMode = true;
  node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nCrc 1A2B3C4D\r\nFrom 2:250/7\r\n",
      "GAME.ZIP");
  RunResult r = Run({}, {"TZ=UTC"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> out = ListDir(node.Sub("OUT"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(ReadFileBytes(node.Sub("OUT/" + out[0])),
            "Area FDNTEST\r\nOrigin \r\nFrom 2:250/1\r\nFile GAME.ZIP\r\nDesc A game\r\n"
            "CRC 1A2B3C4D\r\nTo 2:250/200\r\nCreated By FERRO Version 2.50 Beta 7\r\n"
            "Path 2:250/1 1772892309 Sat Mar  7 14:05:09 2026 UTC\r\n"
            "Seenby  2:250/1\r\n");
}

// CrashMail and other tossers keep 1.msg as their high-water mark: the
// first message of an empty directory is 2, and new ones go above a mark.
TEST_F(NetworkTest, NetmailNumbersKeepClearOfATossersHighWaterMark) {
  node.config.HubMode = true;
  node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_EQ(ListDir(node.Sub("NETMAIL")), (std::vector<std::string>{"2.msg", "3.msg"}));

  // The tosser sent 2 to 6 and left its mark at 6.
  ::system(("rm -f '" + node.Sub("NETMAIL") + "'/*").c_str());
  std::string mark(190, '\0');
  mark[184] = 6;
  WriteFileBytes(node.Sub("NETMAIL/1.msg"), mark);
  Tic("B.TIC", "Area FDNTEST\r\nFile NEXT.ZIP\r\nDesc Next\r\nFrom 2:250/7\r\n", "NEXT.ZIP");
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_EQ(ListDir(node.Sub("NETMAIL")), (std::vector<std::string>{"1.msg", "7.msg", "8.msg"}));
  EXPECT_EQ(ReadFileBytes(node.Sub("NETMAIL/1.msg")), mark);
}

TEST_F(NetworkTest, HelpVersionAndUnknownOptionsTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, "Usage: ferro [OPTIONS] [MODE]\n", ""},
      {{"-h"}, 0, "Usage: ferro", ""},
      {{"--version"}, 0, "ferro ", ""},
      {{"-V"}, 0, "(Ferro 2.50 Beta 7)\n", ""},
      {{"--frobnicate"}, 64, "", "ferro: unknown option --frobnicate\nUsage: ferro"},
      {{"-x", "SEND"}, 64, "", "ferro: unknown option -x\n"},
      {{"--config"}, 64, "", "ferro: --config needs a file name\n"},
      {{"--release"}, 64, "", "ferro: --release needs a TIC name, or all\n"},
      {{"--release", "all", "ALLFIX"}, 64, "", "ferro: --release runs no mode; ALLFIX is one word"},
      {{"--bad"}, 64, "", "ferro: --bad goes with --release\n"},
      {{"--bad", "ALLFIX", "MGR"}, 64, "", "ferro: --bad goes with --release\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    if (!c.out.empty()) {
      EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    }
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    }
    if (!c.err.empty()) {
      EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    }
    EXPECT_FALSE(HostFileExists(node.Sub("WORK")));
    EXPECT_FALSE(HostFileExists(node.Sub("HOLD")));
    EXPECT_FALSE(HostFileExists(node.Sub("FERRO.LOG")));
  }
}

// Words after the mode word are the mode's own, as SEND's -A and -D are.
TEST_F(NetworkTest, WordsAfterTheModeWordBelongToTheMode) {
  RunResult r = Run({"SEND", "-FNOSUCH.ZIP", "-AFDNTEST", "-DNew"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Processing SEND Request")) << r.out;
}

TEST_F(NetworkTest, ABadSettingsFileIsOneLineAndTouchesNothing) {
  struct Case {
    std::string text, line;
  } cases[] = {
      {"[netmail]\nattach_names = \"dos\"\nattach_nmes = \"x\"\n",
       "ferro.toml:3:1: netmail.attach_nmes: unknown key\n"},
      {"[netmail\n", "ferro.toml:1:"},
      {"[senders]\naccept_unknown = 1\n",
       "ferro.toml:2:1: senders.accept_unknown: must be true or false\n"},
      {"[drives]\nC = \"" + node.Sub("nowhere") + "\"\n",
       "ferro.toml:2:1: drives.C: no such directory: " + node.Sub("nowhere") + "\n"},
  };
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFileBytes(node.Sub("ferro.toml"), c.text);
    RunResult r = Run();
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.err.find(c.line), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(HostFileExists(node.Sub("WORK")));
    EXPECT_FALSE(HostFileExists(node.Sub("HOLD")));
    EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  }
}

// The settings file maps drives as FERRO_DRIVE_X does, and is found by
// --config or FERRO_CONFIG; a file named that is not there is an error.
TEST_F(NetworkTest, DrivesComeFromTheSettingsFileWhereverItIs) {
  node.config.InboundPath = "X:\\IN\\";
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  MakeDirs(node.Sub("etc"));
  WriteFileBytes(node.Sub("etc/node.toml"), "[drives]\nx = \"" + node.dir() + "\"\n");

  RunResult missing = Run({"--config", node.Sub("etc/none.toml")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(Has(missing.err, node.Sub("etc/none.toml") + ": cannot be read")) << missing.err;

  RunResult r = Run({}, {"FERRO_CONFIG=" + node.Sub("etc/node.toml")});
  ASSERT_EQ(r.exit_code, 0) << r.out << "\n" << r.err;
  EXPECT_TRUE(In().empty()) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/GAME.ZIP"));

  Tic("B.TIC", "Area FDNTEST\r\nFile NEXT.ZIP\r\nDesc Next\r\nFrom 2:250/7\r\n", "NEXT.ZIP");
  r = Run({"--config=" + node.Sub("etc/node.toml")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(HostFileExists(util.file_path + "/NEXT.ZIP"));
}

}  // namespace
