// Whole-program runs of hub mode: every accepted file goes on to each
// downlink of its area as two file attaches and a fresh TIC.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>

#include "common/fido_address.h"
#include "config/list_records.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/message_bytes.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayOutNode(node);
    MakeDirs(node.Sub("BAD"));
    bbs.Write({0});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    c.BadFilesPath = node.Sub("BAD") + "\\";
    c.HubMode = true;
    AreaRecord area = MakeArea("GAMES", 0);
    area.UseAka = ParseAddress("2:250/1");
    area.Downlinks[2] = ParseAddress("1:100/5.3");  // slot 3
    area.Downlinks[16] = ParseAddress("1:100/6");   // slot 17
    node.areas = {area};
    NodeRecord point = MakeNode("1:100/5.3", "POINTPW");
    point.KillFileType = 1;  // delete the TIC after sending
    point.RoutingType = 2;   // crash
    node.nodes = {MakeNode("2:250/100", "UPLINK"), point, MakeNode("1:100/6", "SIXPW")};
    WriteFileBytes(node.Sub("IN/GAME.ZIP"), "zipbytes");
    WriteFileBytes(node.Sub("IN/A.TIC"),
                   "Area GAMES\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/100\r\n"
                   "Origin 2:250/100\r\nCrc 1A2B3C4D\r\nPw UPLINK\r\n"
                   "Path 2:250/100 1772891100 Sat Mar 07 14:05:00 2026 UTC+0000\r\n"
                   "Seenby 2:250/100\r\nSeenby 2:250/101\r\n");
  }
  RunResult Run(const std::vector<std::string>& env = {}) {
    node.WriteDataFiles();
    return node.Run({}, "2026-03-07 14:05:09", env);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (int n = 2; HostFileExists(node.Sub("NETMAIL/" + std::to_string(n) + ".msg")); ++n)
      out.push_back(ReadFileBytes(node.Sub("NETMAIL/" + std::to_string(n) + ".msg")));
    return out;
  }

  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
};

TEST_F(HubTest, SendsFileAndTicToEachDownlinkInSlotOrder) {
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  size_t first = r.out.find("Sending File To : 1:100/5.3\n");
  size_t second = r.out.find("Sending File To : 1:100/6\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second);
  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find("Sending File To : 1:100/5.3\r\nSending File To : 1:100/6\r\n"),
            std::string::npos)
      << log;  // the log has nothing between them either

  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 4u);
  ASSERT_EQ(ListDir(node.Sub("NETMAIL")).size(), 4u);
  const uint16_t attach = 0x0001 | 0x0010;  // private, file attached
  const std::string file = node.Sub("PASS/GAME.ZIP");
  EXPECT_EQ(Subject(m[0]), file);
  EXPECT_EQ(Subject(m[2]), file);
  EXPECT_EQ(Word(m[0], 186), attach | 0x0002);  // crash for the point
  EXPECT_EQ(Word(m[1], 186), attach | 0x0002);
  EXPECT_EQ(Word(m[2], 186), attach);
  EXPECT_EQ(Word(m[3], 186), attach);
  EXPECT_EQ(m[0].substr(144, 20), std::string("07 Mar 26  14:05:08") + '\0');
  EXPECT_EQ(m[0].substr(190), std::string("\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\r") + '\0');
  EXPECT_EQ(m[1].substr(190),
            std::string("\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\rFLAG KFS\r") + '\0');
  EXPECT_EQ(m[2].substr(190), std::string("\x01INTL 1:100/6 2:250/1\r") + '\0');
  EXPECT_EQ(m[3].substr(190), std::string("\x01INTL 1:100/6 2:250/1\r") + '\0');

  ASSERT_EQ(ListDir(node.Sub("OUT")).size(), 2u);
  struct Want {
    int message;
    std::string to, pw;
  } wants[] = {{1, "1:100/5.3", "POINTPW"}, {3, "1:100/6", "SIXPW"}};
  for (const Want& w : wants) {
    std::string tic_name = Subject(m[size_t(w.message)]);
    ASSERT_EQ(tic_name.rfind(node.Sub("OUT/TI"), 0), 0u) << tic_name;
    std::string t = ReadFileBytes(tic_name);
    EXPECT_NE(t.find("Area GAMES\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("File GAME.ZIP\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("From 2:250/1\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("To " + w.to + "\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("CRC 1A2B3C4D\r\n"), std::string::npos) << t;
    size_t their_path = t.find("Path 2:250/100 1772891100");
    size_t our_path = t.find("Path 2:250/1 ");
    // An inbound entry keeps the blank that followed its keyword.
    size_t their_seenby = t.find("Seenby   2:250/101\r\n");
    size_t our_seenby = t.find("Seenby  2:250/1\r\n");
    ASSERT_NE(our_path, std::string::npos) << t;
    ASSERT_NE(our_seenby, std::string::npos) << t;
    EXPECT_LT(their_path, our_path) << t;
    EXPECT_LT(t.find("Seenby   2:250/100\r\n"), their_seenby) << t;
    EXPECT_LT(their_seenby, our_seenby) << t;
    EXPECT_NE(t.find("Pw " + w.pw + "\r\n"), std::string::npos) << t;
  }
}

// A subject holds 71 characters. The old attach cut a longer path there
// and the mailer looked for a file that does not exist; now the file gets a
// second name in the outbound and the attach names that.
TEST_F(HubTest, AFileWhosePathIsTooLongIsSentFromTheOutbound) {
  // The settings hold 60 characters; a mapped drive makes the path longer.
  const std::string pass = node.Sub("PASS/" + std::string(60, 'p'));
  MakeDirs(pass);
  node.config.PassThroughPath = "P:\\";
  RunResult r = Run({"FERRO_DRIVE_P=" + pass});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(HostFileExists(pass + "/GAME.ZIP")) << r.out;
  ASSERT_GT((pass + "/GAME.ZIP").size(), 71u);

  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 4u);
  for (const std::string& message : m) {
    EXPECT_LE(Subject(message).size(), 71u);
    EXPECT_TRUE(HostFileExists(Subject(message))) << Subject(message);
  }
  const std::string second = node.Sub("OUT/GAME.ZIP");
  EXPECT_EQ(Subject(m[0]), second);
  EXPECT_EQ(Subject(m[2]), second);
  EXPECT_EQ(ReadFileBytes(second), "zipbytes");
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(second.c_str(), &a), 0);
  ASSERT_EQ(::stat((pass + "/GAME.ZIP").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);  // a link, not a copy
  EXPECT_NE(ReadFileBytes(node.Sub("FERRO.LOG"))
                .find("Attach Via      : " + second + " - " + pass +
                      "/GAME.ZIP is longer than 71 characters\r\n"),
            std::string::npos);
}

TEST_F(HubTest, NoAttachIsWrittenWhenNoWholePathFits) {
  const std::string pass = node.Sub("PASS/" + std::string(60, 'p'));
  const std::string out = node.Sub("OUT/" + std::string(60, 'o'));
  MakeDirs(pass);
  MakeDirs(out);
  node.config.PassThroughPath = "P:\\";
  node.config.OutboundPath = "O:\\";
  // Neither attach for a downlink whose file cannot be named: its step
  // waits in the journal, and the run says so in its exit code.
  RunResult r = Run({"FERRO_DRIVE_P=" + pass, "FERRO_DRIVE_O=" + out});
  ASSERT_EQ(r.exit_code, 69) << r.out << r.err;
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  ASSERT_EQ(ListDir(out).size(), 2u);  // the TICs, but no link of the file
  const std::string why = " - the path is longer than 71 characters, also in the outbound";
  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find("Attach Not Sent : " + pass + "/GAME.ZIP" + why + "\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Left for Next Run: A.TIC - not sent to 1:100/6: "), std::string::npos) << log;
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")).size(), 1u);

  // The next run tries again, with the same TICs.
  r = Run({"FERRO_DRIVE_P=" + pass, "FERRO_DRIVE_O=" + out});
  EXPECT_EQ(r.exit_code, 69) << r.out;
  EXPECT_NE(r.out.find("Resuming        : A.TIC - GAME.ZIP for GAMES\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(ListDir(out).size(), 2u);
}

// A tosser or mailer working in the netmail directory between two TICs of
// one run: the run's attaches still take one above the highest message
// present (after one stored, and after those above it were sent and
// deleted), and no message of anyone's is stored over. The virus scanner,
// run for each TIC before its import, is that other program here.
TEST_F(HubTest, MessagesStoredAndDeletedBetweenTwoTicsAreSeen) {
  node.config.ScanFiles = true;
  node.config.VirusScanner = "TOSSER";
  // A node that scans has its archiver lines.
  WriteFileBytes(node.Sub("TICCOMP.DAT"),
                 AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  const std::string netmail = node.Sub("NETMAIL");
  MakeDirs(node.Sub("BIN"));
  WriteFileBytes(node.Sub("BIN/TOSSER"),
                 "#!/bin/sh\n"
                 "n=$(($(cat " +
                     node.Sub("TOSSED") +
                     " 2>/dev/null || echo 0) + 1))\n"
                     "echo $n > " +
                     node.Sub("TOSSED") +
                     "\n"
                     "case $n in\n"
                     "  2) printf theirs > " +
                     netmail +
                     "/40.MSG ;;\n"
                     "  3) cd " +
                     netmail +
                     " && rm 41.msg 42.msg 43.msg 44.msg ;;\n"
                     "esac\n"
                     "exit 0\n");  // nothing found
  ::chmod(node.Sub("BIN/TOSSER").c_str(), 0755);
  const char* files[] = {"GAME.ZIP", "TWO.ZIP", "THREE.ZIP"};
  for (int i = 0; i < 3; ++i) {
    const std::string tic = node.Sub(std::string("IN/") + char('A' + i) + ".TIC");
    WriteFileBytes(node.Sub(std::string("IN/") + files[i]), "zipbytes");
    WriteFileBytes(tic, std::string("Area GAMES\r\nFile ") + files[i] +
                            "\r\nDesc A game\r\nFrom 2:250/100\r\nOrigin 2:250/100\r\n"
                            "Crc 1A2B3C4D\r\nPw UPLINK\r\n");
    struct timeval times[2] = {{1772891100 + i, 0}, {1772891100 + i, 0}};
    ASSERT_EQ(::utimes(tic.c_str(), times), 0);  // taken oldest first
  }
  const char* path = std::getenv("PATH");
  RunResult r = Run({"PATH=" + node.Sub("BIN") + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_EQ(ReadFileBytes(node.Sub("TOSSED")), "3\n") << r.out;

  // The first TIC's four, the other program's, then the third TIC's four
  // where the second TIC's were.
  std::vector<std::string> want = {"2.msg",  "3.msg",  "4.msg",  "40.MSG", "41.msg",
                                   "42.msg", "43.msg", "44.msg", "5.msg"};
  EXPECT_EQ(ListDir(netmail), want);
  EXPECT_EQ(ReadFileBytes(netmail + "/40.MSG"), "theirs");
  for (const char* first : {"2.msg", "4.msg"})
    EXPECT_EQ(Subject(ReadFileBytes(netmail + "/" + first)), node.Sub("PASS/GAME.ZIP"));
  for (const char* third : {"41.msg", "43.msg"})
    EXPECT_EQ(Subject(ReadFileBytes(netmail + "/" + third)), node.Sub("PASS/THREE.ZIP"));
  for (const char* tic : {"3.msg", "5.msg", "42.msg", "44.msg"})
    EXPECT_EQ(Subject(ReadFileBytes(netmail + "/" + tic)).rfind(node.Sub("OUT/TI"), 0), 0u);
}

TEST_F(HubTest, WithoutHubModeNothingIsSent) {
  node.config.HubMode = false;
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Sending File To"), std::string::npos) << r.out;
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  EXPECT_TRUE(ListDir(node.Sub("OUT")).empty());
  EXPECT_TRUE(HostFileExists(node.Sub("PASS/GAME.ZIP")));
}

}  // namespace
