// Whole-program runs where the inbound holds what it should not, or the
// import fails: nothing is sent that was not imported, nothing that is not
// a plain file is opened, a Replaces line never reaches the area's own
// files, and one unreadable TIC never stops the others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/small_node.h"

namespace {

class InboundTest : public SmallNodeTest {
 protected:
  void MakeHub() {
    node.config.HubMode = true;
    node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  }
  std::string GameTic(const std::string& file = "GAME.ZIP", const std::string& extra = "") {
    return "Area FDNTEST\r\nFile " + file + "\r\nDesc A game\r\nFrom 2:250/7\r\n" + extra;
  }
};

// Before, a failed move still printed "Sending File To" and wrote attaches
// for a file that was not there, again on every run.
TEST_F(InboundTest, AFailedMoveSendsNothingAndNeitherDoLaterRuns) {
  MakeHub();
  ::system(("rm -rf '" + util.file_path + "'").c_str());  // the BBS area's directory is gone
  node.config.MagicFile = node.Sub("MAGIC.LST");
  Tic("A.TIC", GameTic("GAME.ZIP", "Magic GAME\r\n"), "GAME.ZIP");
  for (int run = 0; run < 3; ++run) {
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 69) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Error Moving File\nNot Moved       : GAME.ZIP - ")) << r.out;
    EXPECT_FALSE(Has(r.out, "Sending File To")) << r.out;
  }
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  EXPECT_TRUE(ListDir(node.Sub("OUT")).empty());
  EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  // The magic line waits for the run that moves the file; it used to be
  // written again by every run.
  EXPECT_EQ(ReadFileBytes(node.Sub("MAGIC.LST")), "");
  MakeDirs(util.file_path);
  RunResult moved = Run();
  ASSERT_EQ(moved.exit_code, 0) << moved.out << moved.err;
  EXPECT_EQ(ReadFileBytes(node.Sub("MAGIC.LST")),
            "GAME           " + util.file_path + "\\GAME.ZIP\r\n");
}

// Before, the file already in the area was forwarded under the new TIC.
TEST_F(InboundTest, ANewFileSentToHoldIsNotForwardedAndNeitherIsTheOldOne) {
  MakeHub();
  WriteFileBytes(util.file_path + "/GAME.ZIP", "the older game");
  Tic("A.TIC", GameTic(), "GAME.ZIP", "the newer game");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Moving to Temp Directory for Sysop Review")) << r.out;
  EXPECT_FALSE(Has(r.out, "Sending File To")) << r.out;
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  EXPECT_EQ(ReadFileBytes(node.Sub("HOLD/GAME.ZIP")), "the newer game");
}

TEST_F(InboundTest, LinksAndFifosGoToHoldUntouched) {
  TempDir outside;
  WriteFileBytes(outside.Sub("secret.txt"), "the sysop's own file");
  MakeHub();
  // A TIC whose file is a link to a file outside the node, a TIC that is
  // itself a link, one whose file is a FIFO, and a FIFO named as a TIC.
  Tic("LINKED.TIC", GameTic("SECRET.TXT"));
  ASSERT_EQ(::symlink(outside.Sub("secret.txt").c_str(), node.Sub("IN/SECRET.TXT").c_str()), 0);
  ASSERT_EQ(::symlink(outside.Sub("secret.txt").c_str(), node.Sub("IN/POINTS.TIC").c_str()), 0);
  Tic("PIPED.TIC", GameTic("PIPE.ZIP"));
  ASSERT_EQ(::mkfifo(node.Sub("IN/PIPE.ZIP").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(node.Sub("IN/Q.TIC").c_str(), 0644), 0);
  Tic("GOOD.TIC", GameTic(), "GAME.ZIP");

  RunResult r = Run();  // a FIFO opened for reading would hang here
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* name : {"SECRET.TXT", "POINTS.TIC", "PIPE.ZIP", "Q.TIC"})
    EXPECT_TRUE(Has(Log(), std::string("Not a Plain File : ") + name)) << name << "\n" << Log();
  EXPECT_TRUE(In().empty()) << r.out;
  struct stat st;
  ASSERT_EQ(::lstat(node.Sub("HOLD/SECRET.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link itself, never its target
  ASSERT_EQ(::lstat(node.Sub("HOLD/Q.TIC").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  for (const char* tic : {"LINKED.TIC", "PIPED.TIC"})
    EXPECT_TRUE(HostFileExists(node.Sub(std::string("HOLD/") + tic))) << tic;
  EXPECT_EQ(ReadFileBytes(outside.Sub("secret.txt")), "the sysop's own file");
  // Only the plain file went into the area and on to the downlink.
  EXPECT_EQ(ReadFileBytes(util.file_path + "/GAME.ZIP"), "bytes");
  EXPECT_FALSE(HostFileExists(util.file_path + "/SECRET.TXT"));
  EXPECT_EQ(ListDir(node.Sub("NETMAIL")).size(), 2u);
  EXPECT_FALSE(Has(ReadFileBytes(util.listing_file), "SECRET")) << ReadFileBytes(util.listing_file);
}

// Before, a Replaces line from anyone could delete the area's listing or index.
TEST_F(InboundTest, AReplacesLineNeverDeletesTheAreasOwnFiles) {
  node.config.HonorReplace = true;
  node.areas[0].FromAka = ParseAddress("2:250/7");  // the sender is the area's hub
  node.config.MagicFile = util.file_path + "/MAGIC.LST";
  const std::string listing = "OLD.ZIP      1 03-01-26 Old\r\n";
  WriteFileBytes(util.listing_file, listing);
  WriteFileBytes(util.file_path + "/MAGIC.LST", "magic\r\n");
  WriteFileBytes(util.file_path + "/.hidden", "hidden");
  WriteFileBytes(util.file_path + "/OLD.ZIP", "old");
  struct Case {
    std::string pattern;
    std::vector<std::string> refused;
  } cases[] = {
      {"FILES.BBS", {"FILES.BBS"}}, {"F*.BBS", {"FILES.BBS"}},
      {"FILES.IDX", {"FILES.IDX"}}, {"F*.*", {"FILES.BBS", "FILES.IDX"}},
      {"MAGIC.LST", {"MAGIC.LST"}}, {".HIDDEN", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ::unlink(node.Sub("FERRO.LOG").c_str());
    Tic("A.TIC",
        GameTic("NEW" + std::to_string(&c - cases) + ".ZIP", "Replaces " + c.pattern + "\r\n"),
        "NEW" + std::to_string(&c - cases) + ".ZIP");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Honoring Replace Verb : " + c.pattern)) << r.out;
    for (const std::string& name : c.refused)
      EXPECT_TRUE(Has(Log(), "Replace Refused : " + name)) << Log();
    EXPECT_TRUE(Has(ReadFileBytes(util.listing_file), listing)) << "the listing is there";
    EXPECT_EQ(ReadFileBytes(util.file_path + "/MAGIC.LST").substr(0, 7), "magic\r\n");
    EXPECT_EQ(ReadFileBytes(util.file_path + "/.hidden"), "hidden");
    EXPECT_TRUE(HostFileExists(util.index_file));
  }
  // A received file still goes when its TIC asks.
  Tic("B.TIC", GameTic("NEWER.ZIP", "Replaces OLD.ZIP\r\n"), "NEWER.ZIP");
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_FALSE(HostFileExists(util.file_path + "/OLD.ZIP"));
}

// Before, a missing netmail directory in hub mode still said "Sending File
// To" for every downlink, and a missing inbound said nothing at all.
TEST_F(InboundTest, AMissingDirectoryStopsTheRunBeforeAnyTicIsTouched) {
  MakeHub();
  struct Case {
    std::string SystemConfig::*setting;
    std::string path, line;
  } cases[] = {
      {&SystemConfig::NetmailPath, node.Sub("GONE") + "\\",
       "Directory Not Found : NetmailPath " + node.Sub("GONE") + "\\ - not found"},
      {&SystemConfig::InboundPath, "Q:\\IN\\",
       "Directory Not Found : InboundPath Q:\\IN\\ - its drive is not mapped"},
      {&SystemConfig::OutboundPath, node.Sub("GONE") + "\\",
       "Directory Not Found : OutboundPath " + node.Sub("GONE") + "\\ - not found"},
      {&SystemConfig::PassThroughPath, node.Sub("GONE") + "\\",
       "Directory Not Found : PassThroughPath " + node.Sub("GONE") + "\\ - not found"},
  };
  Tic("A.TIC", GameTic(), "GAME.ZIP");
  const SystemConfig good = node.config;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    node.config = good;
    node.config.*c.setting = c.path;
    RunResult r = Run();
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_TRUE(Has(r.out, c.line + "\n")) << r.out;
    EXPECT_TRUE(Has(Log(), c.line + "\r\n")) << Log();
    EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
    EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  }
}

}  // namespace
