// Announcements of a run's new files, on a node laid out as a sysop lays
// one out: the packet Ferro writes is tossed by the real CrashMail
// (Debian's crashmail) into its echo area, and read back there; a template
// of the sysop's own shapes the text; without the settings no packet is
// written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/crashmail_link.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

// A CrashMail of node 2:250/1 that tosses its inbound into the *.MSG echo
// areas FILES.ANNOUNCE and UTIL.ANNOUNCE, under `root`; its "inbound" is
// the directory Ferro writes the packets into.
class CrashMailTosser {
 public:
  explicit CrashMailTosser(const std::string& root) : root_(root) {
    for (const char* d : {"netmail", "announce", "util"}) MakeDirs(root_ + "/" + d);
    std::string p = CrashMailPrefsBase(root_);
    p += "AKA 2:250/1.0\nDOMAIN \"fidonet\"\n";
    p += "NETMAIL \"NETMAIL\" 2:250/1.0 MSG \"" + root_ + "/netmail\"\n";
    p += "AREA \"BAD\" 2:250/1.0 MSG \"" + root_ + "/bad\"\n";
    p += "AREA \"FILES.ANNOUNCE\" 2:250/1.0 MSG \"" + root_ + "/announce\"\n";
    p += "AREA \"UTIL.ANNOUNCE\" 2:250/1.0 MSG \"" + root_ + "/util\"\n";
    WriteFileBytes(root_ + "/crashmail.prefs", p);
  }
  std::string inbound() const { return root_ + "/inbound"; }

  // As CrashMail tosses the packets of its own announcement writer: the
  // directory of local packets, without the checks of a link's packets.
  int Toss() const {
    std::string command = "cd '" + root_ + "' && timeout 60 crashmail SETTINGS '" + root_ +
                          "/crashmail.prefs' TOSSDIR '" + inbound() + "' NOSECURITY >'" + root_ +
                          "/stdout' 2>&1";
    return std::system(command.c_str());
  }
  std::string Log() const {
    return ReadFileBytes(root_ + "/crashmail.log") + ReadFileBytes(root_ + "/stdout");
  }
  // The messages of an echo area's directory, without the high-water mark.
  std::vector<std::string> Messages(const std::string& area) const {
    std::vector<std::string> found;
    for (const std::string& name : ListDir(root_ + "/" + area))
      if (name != "1.msg") found.push_back(ReadFileBytes(root_ + "/" + area + "/" + name));
    return found;
  }

 private:
  std::string root_;
};

const std::vector<std::string> TicOf(const std::string& area, const std::string& file,
                                     const std::string& desc) {
  return {"Area " + area,   "File " + file,     "Desc " + desc, "LDesc A second line",
          "From 2:250/100", "Origin 2:250/100", "Pw UPLINK",    "Seenby 2:250/100"};
}

class AnnounceScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v crashmail >/dev/null"), 0)
        << "crashmail is not installed (tools/setup.sh installs it)";
    node.Import();
  }
  std::string Settings(const std::string& more = {}) const {
    return "[announce]\ndirectory = \"" + crashmail.inbound() + "\"\necho = \"FILES.ANNOUNCE\"\n" +
           more;
  }

  SysopNode node;
  CrashMailTosser crashmail{node.Sub("cm")};
};

TEST_F(AnnounceScenario, CrashMailTossesTheRunsAnnouncementsIntoTheirEchoAreas) {
  node.WriteSettings(Settings("[announce.areas]\nPASSTHRU = \"UTIL.ANNOUNCE\"\n"));
  node.Tic("A.TIC", TicOf("FDNTEST", "FIRST.ZIP", "The first file"), "FIRST.ZIP", "12345");
  node.Tic("B.TIC", TicOf("FDNTEST", "SECOND.ZIP", "The second file"), "SECOND.ZIP", "1234567");
  node.Tic("C.TIC", TicOf("PASSTHRU", "THIRD.ZIP", "Passed through"), "THIRD.ZIP", "abc");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(node.Log(), "Announced Files : 2 of FDNTEST in FILES.ANNOUNCE")) << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Announced Files : 1 of PASSTHRU in UTIL.ANNOUNCE")) << node.Log();
  ASSERT_EQ(ListDir(crashmail.inbound()).size(), 1u) << "one packet: both areas send from 2:250/1";

  ASSERT_EQ(crashmail.Toss(), 0) << crashmail.Log();
  EXPECT_TRUE(ListDir(crashmail.inbound()).empty()) << crashmail.Log();
  EXPECT_TRUE(crashmail.Messages("bad").empty()) << crashmail.Log();
  std::vector<std::string> files = crashmail.Messages("announce");
  ASSERT_EQ(files.size(), 1u) << "one message per run and area\n" << crashmail.Log();
  const std::string& m = files[0];
  EXPECT_EQ(m.substr(36, 3), "All");
  EXPECT_EQ(m.substr(0, 5), "Ferro");
  EXPECT_TRUE(Has(m, "New files in FDNTEST")) << m;
  for (const char* part :
       {"FIRST.ZIP", "SECOND.ZIP", "The first file", "         5", "         7", "A second line",
        "Origin: 2:250/100", "2 file(s), 12 bytes.", "\x01MSGID: 2:250/1 ", "\x01PID: Ferro",
        "\r--- Ferro ", " * Origin: ", "(2:250/1)"})
    EXPECT_TRUE(Has(m, part)) << part << "\n" << m;
  EXPECT_FALSE(Has(m, "THIRD.ZIP")) << m;
  std::vector<std::string> util = crashmail.Messages("util");
  ASSERT_EQ(util.size(), 1u) << crashmail.Log();
  EXPECT_TRUE(Has(util[0], "THIRD.ZIP")) << util[0];
  EXPECT_TRUE(Has(util[0], "1 file(s), 3 bytes.")) << util[0];
}

TEST_F(AnnounceScenario, TheSysopsTemplateShapesTheText) {
  WriteFileBytes(node.Sub("announce.tpl"),
                 "Fresh in {echo} from {area}:\n{files}\n* {name} ({size} bytes): {desc}\n"
                 "  {ldesc}\n{end}\nThat is all, {unknown} stays.\n");
  node.WriteSettings(Settings("template = \"" + node.Sub("announce.tpl") +
                              "\"\npacket_password = \"SECRET\"\norigin = \"Our Board\"\n"));
  node.Tic("A.TIC", TicOf("FDNTEST", "FIRST.ZIP", "The first file"), "FIRST.ZIP", "12345");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> packets = ListDir(crashmail.inbound());
  ASSERT_EQ(packets.size(), 1u);
  std::string bytes = ReadFileBytes(crashmail.inbound() + "/" + packets[0]);
  EXPECT_EQ(bytes.substr(26, 6), "SECRET");
  EXPECT_TRUE(Has(bytes, "AREA:FILES.ANNOUNCE\r")) << bytes;
  EXPECT_TRUE(Has(bytes,
                  "\rFresh in FILES.ANNOUNCE from FDNTEST:\r* FIRST.ZIP (5 bytes): "
                  "The first file\r  A second line\rThat is all, {unknown} stays.\r"))
      << bytes;
  EXPECT_TRUE(Has(bytes, "\r * Origin: Our Board (2:250/1)\rSEEN-BY: 250/1\r\x01PATH: 250/1\r"))
      << bytes;
}

// Classic: no [announce], no packet, and the run is as it always was.
TEST_F(AnnounceScenario, WithoutTheSettingNothingIsAnnounced) {
  for (const char* settings : {"", "[announce]\ndirectory = \"@\"\n"}) {
    std::string text = settings;
    if (size_t at = text.find('@'); at != std::string::npos)
      text.replace(at, 1, crashmail.inbound());  // a directory, but no echo
    node.WriteSettings(text);
    node.Tic("A.TIC", TicOf("FDNTEST", "FIRST.ZIP", "The first file"), "FIRST.ZIP", "12345");
    RunResult r = node.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(ListDir(crashmail.inbound()).empty()) << settings;
    EXPECT_FALSE(Has(node.Log(), "Announce")) << node.Log();
  }
}

}  // namespace
