// What a sending node writes into a TIC or a robot request must never run
// anything, never touch a file outside the directories the node is set up
// with, and never delete more than the DOS wildcard rule matches in the
// area's own directory. The node sits inside an outer directory holding
// files a bad name would reach; every change outside the node fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "config/list_records.h"
#include "config/system_config.h"
#include "platform/dos_name.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/fault_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

// Files already in the area's directory; a Replaces may take only those its
// pattern matches.
const std::vector<std::string> kAreaFiles = {"README", "KEEP.ZIP", "KEEP.TXT", "LONGFILENAME.TEXT",
                                             "A.B"};

struct RemoteNode {
  RemoteNode() {
    for (const char* d :
         {"home", "bin", "node", "node/IN", "node/OUT", "node/NET", "node/BAD", "node/PASS"})
      ::mkdir(outer.Sub(d).c_str(), 0755);
    WriteFileBytes(outer.Sub("home/CANARY"), "home");
    WriteFileBytes(outer.Sub("x"), "outside x");
    WriteFileBytes(outer.Sub("X"), "outside X");
    WriteFileBytes(outer.Sub("PASSWD"), "outside passwd");
    WriteFileBytes(outer.Sub("KEEP.ZIP"), "outside keep");
    // A scanner that records its arguments, one per line.
    WriteFileBytes(outer.Sub("bin/RECSCAN"),
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                       Node("SCAN.LOG") + "\"\nexit 0\n");
    ::chmod(outer.Sub("bin/RECSCAN").c_str(), 0755);

    games = bbs.AddArea("Games", "GAMES", true);
    bbs.Write({3});
    for (const std::string& f : kAreaFiles) WriteFileBytes(games.file_path + "/" + f, f);

    SystemConfig& c = config;
    c.MainAka = ParseAddress("2:250/100");
    c.BbsPath = bbs.node_directory();
    c.InboundPath = Node("IN") + "\\";
    c.OutboundPath = Node("OUT") + "\\";
    c.NetmailPath = Node("NET") + "\\";
    c.BadFilesPath = Node("BAD") + "\\";
    c.PassThroughPath = Node("PASS") + "\\";
    c.LogFile = "FERRO.LOG";
    c.HubMode = true;
    c.ScanFiles = true;
    c.VirusScanner = "RECSCAN /ALL";
    c.HonorReplace = true;
    c.KillOrphanTics = false;
    c.ReportConference = 1;
    AreaRecord a = MakeArea("GAMES", 1);
    a.Convert = true;
    a.UseAka = ParseAddress("2:250/100");
    a.Downlinks[0] = ParseAddress("2:250/101");
    a.FromAka = ParseAddress("2:250/1");  // the hub, whose Replaces lines count
    areas = {a, MakeArea("PASSTHRU", 0)};
    nodes = {MakeNode("2:250/1", "")};  // the sender of the TICs, known without a password
  }

  std::string Node(const std::string& rel) const { return outer.Sub("node/" + rel); }

  void Tic(const std::string& name, const std::string& area, const std::string& file,
           const std::string& replaces = {}) {
    std::string t = "Area " + area + "\r\nFile " + file + "\r\nDesc remote\r\nFrom 2:250/1\r\n";
    if (!replaces.empty()) t += "Replaces " + replaces + "\r\n";
    WriteFileBytes(Node("IN/" + name), t);
  }

  RunResult Run(const std::vector<std::string>& args = {}) {
    WriteFileBytes(Node("TICBBS.DAT"), AsBytes(EncodeSystemConfig(config)));
    std::string bytes;
    for (const AreaRecord& a : areas) bytes += AsBytes(EncodeAreaRecord(a));
    WriteFileBytes(Node("TICAREAS.DAT"), bytes);
    bytes.clear();
    for (const NodeRecord& n : nodes) bytes += AsBytes(EncodeNodeRecord(n));
    if (!bytes.empty()) WriteFileBytes(Node("TICPASS.DAT"), bytes);
    WriteFileBytes(Node("TICCOMP.DAT"), AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
    before = TakeSnapshot(outer.path());
    RunResult r = RunProgramIn(
        Node(""), FerroBinary(), args,
        {"LC_ALL=C", "HOME=" + outer.Sub("home"), "PATH=" + outer.Sub("bin") + ":/usr/bin:/bin"},
        "2026-03-07 14:05:09");
    after = TakeSnapshot(outer.path());
    return r;
  }

  // Every change lies inside the node directory, and nothing in the node's
  // own files outside IN, WORK and the area's directory went away.
  void ExpectNothingOutsideTouched() {
    for (const auto& [rel, bytes] : before) {
      bool in_node = rel.rfind("node/", 0) == 0;
      auto it = after.find(rel);
      if (!in_node) {
        EXPECT_TRUE(it != after.end() && it->second == bytes) << rel << " outside the node changed";
      } else if (it == after.end()) {
        bool may_go = rel.rfind("node/IN/", 0) == 0 || rel.rfind("node/WORK/", 0) == 0 ||
                      rel.rfind("node/TRIBBS/FILES/GAMES/", 0) == 0 ||
                      rel.rfind("node/NET/", 0) == 0;
        EXPECT_TRUE(may_go) << rel << " was deleted";
      }
    }
    for (const auto& [rel, bytes] : after)
      EXPECT_TRUE(rel.rfind("node/", 0) == 0 || before.count(rel)) << rel << " appeared outside";
    EXPECT_FALSE(HostFileExists(Node("PWNED")));
    EXPECT_TRUE(HostFileExists(outer.Sub("home/CANARY")));
  }

  std::vector<std::string> AreaFiles() const { return ListDir(games.file_path); }

  TempDir outer;
  BbsTree bbs{outer.Sub("node/TRIBBS")};
  BbsFileArea games;
  SystemConfig config;
  std::vector<AreaRecord> areas;
  std::vector<NodeRecord> nodes;
  Snapshot before, after;
};

TEST(RemoteInput, AFileNamedLikeACommandIsOnlyEverAName) {
  RemoteNode n;
  const std::string name = "; rm -rf ~; touch PWNED";
  WriteFileBytes(n.Node("IN/" + name), "payload");
  n.Tic("EVIL.TIC", "GAMES", name);
  RunResult r = n.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  n.ExpectNothingOutsideTouched();
  // The scanner ran, and saw the name (if at all) as one argument.
  std::string log = ReadFileBytes(n.Node("SCAN.LOG"));
  EXPECT_NE(log.find("/ALL\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\ntouch"), std::string::npos) << log;
  EXPECT_EQ(ReadFileBytes(n.games.file_path + "/" + dos::UpperAscii(name)), "payload") << r.out;
}

TEST(RemoteInput, FileNamesThatClimbOrNameDevicesStayInsideTheNode) {
  RemoteNode n;
  const std::string long_name(300, 'L');
  const std::vector<std::string> names = {"..\\..\\x",  "../../X", "/etc/passwd",
                                          "C:\\PASSWD", "CON",     "NUL",
                                          "AUX",        long_name, long_name + ".ZIP"};
  // Files of the names that remain once the directory parts are dropped.
  WriteFileBytes(n.Node("IN/X"), "inbound x");
  WriteFileBytes(n.Node("IN/PASSWD"), "inbound passwd");
  WriteFileBytes(n.Node("IN/CON"), "inbound con");
  int count = 0;
  for (const std::string& name : names)
    n.Tic("T" + std::to_string(++count) + ".TIC", "GAMES", name);
  n.Tic("LONG.TIC", std::string(300, 'A'), long_name);
  RunResult r = n.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  n.ExpectNothingOutsideTouched();
  // A name with a directory or drive in it is refused: its TIC and the file
  // of its name part go to HOLD (before, X and PASSWD were imported under
  // their name parts). The rest went into the area or wait as orphans.
  std::vector<std::string> expected = kAreaFiles;
  expected.insert(expected.end(), {"CON", "FILES.BBS", "FILES.IDX"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(n.AreaFiles(), expected) << r.out;
  EXPECT_EQ(ReadFileBytes(n.Node("HOLD/X")), "inbound x") << r.out;
  EXPECT_EQ(ReadFileBytes(n.Node("HOLD/PASSWD")), "inbound passwd") << r.out;
  for (const char* tic : {"T1.TIC", "T2.TIC", "T3.TIC", "T4.TIC"}) {
    EXPECT_TRUE(HostFileExists(n.Node(std::string("HOLD/") + tic))) << tic << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("Path Refused    : ") + tic +
                         " - its File line names a directory or drive"),
              std::string::npos)
        << r.out;
  }
}

TEST(RemoteInput, AReplacesDeletesOnlyWhatTheDosRuleMatchesInTheAreaAndNeverAll) {
  // held: the Replaces line named a directory, and TIC and file went to
  // HOLD; a pattern that begins with "*" is ignored.
  struct Case {
    const char* replaces;
    std::vector<std::string> deleted;
    bool held = false;
  };
  const Case cases[] = {
      {"*", {}},
      {"*.*", {}},
      {"????????.???", {}},
      {"*.???", {}},
      {"????????.*", {}},
      {"?*.*", {}},
      {"..\\*.*", {}, true},
      {"..\\..\\*.ZIP", {}, true},
      {"/etc/*", {}, true},
      {"KEEP.*", {"KEEP.TXT", "KEEP.ZIP"}},
      {"?.?", {"A.B"}},
      {"LONGFILE.TEX", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaces);
    RemoteNode fresh;
    WriteFileBytes(fresh.Node("IN/NEW.TXT"), "new");
    fresh.Tic("NEW.TIC", "GAMES", "NEW.TXT", c.replaces);
    RunResult r = fresh.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    fresh.ExpectNothingOutsideTouched();
    if (c.held) {
      EXPECT_TRUE(HostFileExists(fresh.Node("HOLD/NEW.TXT"))) << r.out;
      EXPECT_NE(r.out.find("Path Refused    : NEW.TIC - its Replaces line names a directory"),
                std::string::npos)
          << r.out;
      std::vector<std::string> unchanged = kAreaFiles;
      std::sort(unchanged.begin(), unchanged.end());
      EXPECT_EQ(fresh.AreaFiles(), unchanged) << r.out;
      continue;
    }
    std::vector<std::string> expected = {"FILES.BBS", "FILES.IDX", "NEW.TXT"};
    for (const std::string& f : kAreaFiles)
      if (std::find(c.deleted.begin(), c.deleted.end(), f) == c.deleted.end())
        expected.push_back(f);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fresh.AreaFiles(), expected) << r.out;
  }
}

TEST(RemoteInput, ATicNamingAnotherTicAsItsFileLeavesThatTicAlone) {
  RemoteNode n;
  WriteFileBytes(n.Node("IN/GOOD.ZIP"), "good");
  n.Tic("GOOD.TIC", "GAMES", "GOOD.ZIP");
  n.Tic("AAA.TIC", "GAMES", "GOOD.TIC");  // found first, names the other TIC
  n.Tic("SELF.TIC", "GAMES", "SELF.TIC");
  RunResult r = n.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  n.ExpectNothingOutsideTouched();
  EXPECT_EQ(ReadFileBytes(n.games.file_path + "/GOOD.ZIP"), "good") << r.out;
  EXPECT_FALSE(HostFileExists(n.games.file_path + "/GOOD.TIC")) << r.out;
  EXPECT_FALSE(HostFileExists(n.games.file_path + "/SELF.TIC")) << r.out;
  // GOOD.ZIP came in under its own TIC; the two others wait as orphans.
  EXPECT_EQ(ListDir(n.Node("IN")), (std::vector<std::string>{"AAA.TIC", "SELF.TIC"})) << r.out;
  EXPECT_NE(ReadFileBytes(n.games.listing_file).find("GOOD.ZIP"), std::string::npos);
}

// A robot request from a connected node whose area names carry separators
// and drive letters: the answer goes back by netmail, and only the data
// files of the node change.
// The control bytes of names and descriptions that the sysop reads back
// with `cat`: an ESC[2J in a file name must not clear the screen, and no
// byte of another node's text may end a log line early.
bool OnlyLineEndsAreControls(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool line_end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                    (c == '\n' && i > 0 && text[i - 1] == '\r');
    if ((c < 32 || c == 127) && !line_end) return false;
  }
  return true;
}

TEST(RemoteInput, ControlBytesOfNamesAndDescriptionsAreDotsInTheLogAndTheListing) {
  RemoteNode n;
  const std::string name = "\x1b[2J.TXT";
  WriteFileBytes(n.Node("IN/" + name), "payload");
  WriteFileBytes(
      n.Node("IN/CLEAR.TIC"),
      "Area GAMES\r\nFile " + name + "\r\nDesc Red\x1b[31m alert\x07\x7f\r\nFrom 2:250/1\r\n");
  WriteFileBytes(n.Node("IN/AREA.TIC"),
                 "Area NO\x1b[2JSUCH\r\nFile NOFILE.ZIP\r\nFrom 2:250/1\r\n");
  RunResult r = n.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // The file itself keeps its name; only what is shown of it changes.
  EXPECT_EQ(ReadFileBytes(n.games.file_path + "/" + name), "payload");
  std::string log = ReadFileBytes(n.Node("FERRO.LOG"));
  std::string listing = ReadFileBytes(n.games.listing_file);
  EXPECT_NE(log.find("File Name       : .[2J.TXT\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Area Not Found : NO.[2JSUCH\r\n"), std::string::npos) << log;
  EXPECT_EQ(listing.rfind(".[2J.TXT            7 03-07-26 Red.[31m alert..", 0), 0u) << listing;
  for (const std::string& text : {log, listing}) EXPECT_TRUE(OnlyLineEndsAreControls(text)) << text;
  n.ExpectNothingOutsideTouched();
}

TEST(RemoteInput, RobotAreaNamesWithSeparatorsTouchNothingOutside) {
  RemoteNode n;
  n.nodes = {MakeNode("2:250/101", "SECRET")};
  std::string m(190, '\0');
  auto put = [&](size_t off, const std::string& s) { m.replace(off, s.size(), s); };
  put(0, "Remote Sysop");
  put(36, "FERRO");
  put(72, "SECRET");
  put(144, "07 Mar 26  14:00:00");
  m[166] = 100;
  m[168] = 101;
  m[172] = char(250);
  m[174] = char(250);
  m += "\x01INTL 2:250/100 2:250/101\r";
  m += "+..\\..\\X\r+/ETC/PASSWD\r-\\KEEP.ZIP\r+C:\\X\r+GAMES/../..\r%LIST\r%QUERY\r";
  m += '\0';
  WriteFileBytes(n.Node("NET/1.MSG"), m);
  // An uplink whose list carries such a name: a new area may be made of it.
  UplinkRecord up;
  up.Address = ParseAddress("2:250/1");
  up.Password = "UP";
  up.AreaListFile = n.Node("RAID.LST");
  WriteFileBytes(n.Node("RAID.LST"), "..\\..\\X  climbing\r\n/ETC/PAS absolute\r\n");
  WriteFileBytes(n.Node("TICLINK.DAT"), AsBytes(EncodeUplinkRecord(up)));
  RunResult r = n.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  n.ExpectNothingOutsideTouched();
  for (const auto& [rel, bytes] : n.after) {
    if (n.before.count(rel) && n.before.at(rel) == bytes) continue;
    bool expected = rel == "node/TICAREAS.DAT" || rel == "node/FERRO.LOG" ||
                    rel == "node/FERRO.LCK" || rel.rfind("node/NET/", 0) == 0 ||
                    rel.rfind("node/OUT/", 0) == 0 || rel == "node/HOLD/" || rel == "node/WORK/";
    EXPECT_TRUE(expected) << rel << " changed";
  }
  for (const std::string& f : kAreaFiles)
    EXPECT_TRUE(HostFileExists(n.games.file_path + "/" + f)) << f;
}

}  // namespace
