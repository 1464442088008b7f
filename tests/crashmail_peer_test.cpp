// The real CrashMail (Debian's crashmail) packs the netmail a Ferro hub
// writes: every file attach goes out, file and TIC, with and without its
// high-water mark, and after a mark has moved on; with [netmail] kludges
// also an attach to a node whose Local flag is off and a robot reply to a
// node that has no record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/crashmail_link.h"
#include "tests/support/message_bytes.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

constexpr uint16_t kSent = 0x0008;

// One CrashMail of node 2:250/1 with the downlink 2:250/200, its own
// directories under `root`, scanning the netmail directory `netmail`.
class CrashMail {
 public:
  CrashMail(const std::string& root, const std::string& netmail, bool high_water) : root_(root) {
    std::string p = CrashMailPrefsBase(root_);
    p += "FORCEINTL\nAKA 2:250/1.0\nDOMAIN \"fidonet\"\nNODE 2:250/200.0 \"\" \"\"\n";
    p += "ROUTE \"2:250/200.*\" \"2:250/200.0\" 2:250/1.0\n";
    p += "NODE 2:250/300.0 \"\" \"\"\nROUTE \"2:250/300.*\" \"2:250/300.0\" 2:250/1.0\n";
    if (high_water) p += "MSG_HIGHWATER\n";
    p += "NETMAIL \"NETMAIL\" 2:250/1.0 MSG \"" + netmail + "\"\n";
    p += "AREA \"BAD\" 2:250/1.0 MSG \"" + root_ + "/bad\"\n";
    WriteFileBytes(root_ + "/crashmail.prefs", p);
  }

  int Scan() const {
    std::string command = "cd '" + root_ + "' && timeout 60 crashmail SETTINGS '" + root_ +
                          "/crashmail.prefs' SCAN >'" + root_ + "/stdout' 2>&1";
    return std::system(command.c_str());
  }
  // Every line of the downlink's flow files (crashmail queues attaches
  // direct: 00fa00c8.dlo).
  std::vector<std::string> FlowLines() const {
    std::vector<std::string> lines;
    for (const std::string& name : ListDir(root_ + "/outbound")) {
      if (name.size() != 12 || name.substr(0, 9) != "00fa00c8." || name.substr(10) != "lo")
        continue;
      std::string text = ReadFileBytes(root_ + "/outbound/" + name);
      for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
      }
    }
    return lines;
  }
  std::string Log() const { return ReadFileBytes(root_ + "/crashmail.log"); }
  // The outbound's files for the node of that hex net and node ("00fa012c").
  std::vector<std::string> OutboundFor(const std::string& hex) const {
    std::vector<std::string> found;
    for (const std::string& name : ListDir(root_ + "/outbound"))
      if (name.rfind(hex + ".", 0) == 0) found.push_back(name);
    return found;
  }

 private:
  std::string root_;
};

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class CrashMailPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v crashmail >/dev/null"), 0)
        << "crashmail is not installed (tools/setup.sh installs it)";
    LayOutNode(node);
    SystemConfig& c = node.config;
    c.HubMode = true;
    AreaRecord area = MakeArea("FDNTEST", 0);
    area.UseAka = ParseAddress("2:250/1");
    area.Downlinks[0] = ParseAddress("2:250/200");
    node.areas = {area};
    NodeRecord downlink = MakeNode("2:250/200", "DOWNPW");
    downlink.UseLocalFlag = true;  // CrashMail exports Local messages only
    downlink.KillFileType = 1;
    node.nodes = {MakeNode("2:250/100", "UPPW"), downlink};
  }

  void Hatch(const std::string& file) {
    WriteFileBytes(node.Sub("IN/" + file), "bytes of " + file);
    WriteFileBytes(
        node.Sub("IN/" + file.substr(0, file.find('.')) + ".TIC"),
        "Area FDNTEST\r\nFile " + file + "\r\nDesc A file\r\nFrom 2:250/100\r\nPw UPPW\r\n");
  }
  RunResult RunFerro() {
    node.WriteDataFiles();
    return node.Run({});
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> names;
    for (const std::string& n : ListDir(node.Sub("NETMAIL")))
      if (n != "1.msg") names.push_back(n);
    return names;
  }

  // Every message Ferro wrote was exported (crashmail marks it Sent), and
  // each attached file, the file itself and its TIC, is queued for the
  // downlink with the bytes it has in the node.
  void ExpectEverythingExported(const CrashMail& crashmail, const std::vector<std::string>& names) {
    std::vector<std::string> flow = crashmail.FlowLines();
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      std::string m = ReadFileBytes(node.Sub("NETMAIL/" + name));
      EXPECT_TRUE(Word(m, 186) & kSent) << crashmail.Log();
      std::string attached = Subject(m);
      bool queued = false;
      for (const std::string& line : flow) {
        std::string path = line[0] == '^' || line[0] == '#' ? line.substr(1) : line;
        if (BaseName(path) == BaseName(attached) && ReadFileBytes(path) == ReadFileBytes(attached))
          queued = true;
      }
      EXPECT_TRUE(queued) << attached << " is in no flow file\n" << crashmail.Log();
    }
    EXPECT_TRUE(ListDir(node.Sub("cm/bad")).empty());
  }

  TestNode node;
};

TEST_F(CrashMailPeerTest, ExportsEveryAttachWithAndWithoutItsHighWaterMark) {
  for (bool high_water : {false, true}) {
    SCOPED_TRACE(high_water ? "MSG_HIGHWATER" : "no high-water mark");
    ::system(("rm -rf '" + node.Sub("NETMAIL") + "'/* '" + node.Sub("OUT") + "'/* '" +
              node.Sub("PASS") + "'/* '" + node.Sub("cm") + "'")
                 .c_str());
    Hatch("FIRST.ZIP");
    ASSERT_EQ(RunFerro().exit_code, 0);
    std::vector<std::string> names = Messages();
    ASSERT_EQ(names, (std::vector<std::string>{"2.msg", "3.msg"}));
    CrashMail crashmail(node.Sub("cm"), node.Sub("NETMAIL"), high_water);
    ASSERT_EQ(crashmail.Scan(), 0) << crashmail.Log();
    ExpectEverythingExported(crashmail, names);
  }
}

// The mark moves on and the sent messages are cleaned away: the next
// messages must go above the mark, or CrashMail never sends them.
TEST_F(CrashMailPeerTest, ExportsWhatFollowsAfterTheMarkMovedOn) {
  CrashMail crashmail(node.Sub("cm"), node.Sub("NETMAIL"), true);
  Hatch("FIRST.ZIP");
  Hatch("SECOND.ZIP");
  ASSERT_EQ(RunFerro().exit_code, 0);
  ASSERT_EQ(crashmail.Scan(), 0);
  ASSERT_EQ(Word(ReadFileBytes(node.Sub("NETMAIL/1.msg")), 184), 5) << crashmail.Log();
  for (const std::string& name : Messages()) ::unlink(node.Sub("NETMAIL/" + name).c_str());

  ::system(("rm -rf '" + node.Sub("OUT") + "'/*").c_str());
  Hatch("THIRD.ZIP");
  RunResult again = RunFerro();
  ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
  std::vector<std::string> names = Messages();
  EXPECT_EQ(names, (std::vector<std::string>{"6.msg", "7.msg"}));
  ASSERT_EQ(crashmail.Scan(), 0);
  ExpectEverythingExported(crashmail, names);
}

// CrashMail exports only messages marked Local: the classic attach to a
// node whose record has the Local flag off stays in the netmail directory
// for ever; with kludges every message Ferro writes is Local.
TEST_F(CrashMailPeerTest, WithKludgesAnAttachToANodeWithoutLocalGoesOut) {
  node.nodes[1].UseLocalFlag = false;
  for (bool kludges : {false, true}) {
    SCOPED_TRACE(kludges ? "kludges" : "classic");
    ::system(("rm -rf '" + node.Sub("NETMAIL") + "'/* '" + node.Sub("OUT") + "'/* '" +
              node.Sub("PASS") + "'/* '" + node.Sub("cm") + "'")
                 .c_str());
    WriteFileBytes(node.Sub("ferro.toml"), kludges ? "[netmail]\nkludges = true\n" : "");
    Hatch("FIRST.ZIP");
    ASSERT_EQ(RunFerro().exit_code, 0);
    std::vector<std::string> names = Messages();
    ASSERT_EQ(names.size(), 2u);
    CrashMail crashmail(node.Sub("cm"), node.Sub("NETMAIL"), true);
    ASSERT_EQ(crashmail.Scan(), 0) << crashmail.Log();
    if (kludges) {
      ExpectEverythingExported(crashmail, names);
    } else {
      for (const std::string& name : names)
        EXPECT_FALSE(Word(ReadFileBytes(node.Sub("NETMAIL/" + name)), 186) & kSent) << name;
      EXPECT_TRUE(crashmail.FlowLines().empty());
    }
  }
}

// A request from a node outside TICPASS.DAT gets its "Password Failed"
// reply; classically the reply is not Local (no record says so) and never
// leaves the node.
TEST_F(CrashMailPeerTest, WithKludgesARobotReplyToANodeWithoutARecordGoesOut) {
  for (bool kludges : {false, true}) {
    SCOPED_TRACE(kludges ? "kludges" : "classic");
    ::system(("rm -rf '" + node.Sub("NETMAIL") + "'/* '" + node.Sub("cm") + "'").c_str());
    WriteFileBytes(node.Sub("ferro.toml"), kludges ? "[netmail]\nkludges = true\n" : "");
    std::string request(190, '\0');
    request.replace(0, 9, "Joe Point");
    request.replace(36, 5, "FERRO");
    request.replace(72, 6, "SECRET");
    request.replace(144, 19, "07 Mar 26  14:00:00");
    request[166] = 1;     // to 250/1
    request[168] = 0x2c;  // from 250/300
    request[169] = 0x01;
    request[172] = char(250);
    request[174] = char(250);
    request += "\x01INTL 2:250/1 2:250/300\r\x01MSGID: 2:250/300 5e1f00aa\r%LIST\r";
    request += '\0';
    WriteFileBytes(node.Sub("NETMAIL/2.msg"), request);
    node.WriteDataFiles();
    RunResult r = node.Run({"ALLFIX", "MGR"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<std::string> names = Messages();
    ASSERT_EQ(names.size(), 1u) << r.out;
    std::string reply = ReadFileBytes(node.Sub("NETMAIL/" + names[0]));
    EXPECT_EQ(reply.substr(36, 10), std::string(kludges ? "Joe Point" : "Sysop\0\0\0\0", 9) + '\0');
    EXPECT_EQ(reply.find("\x01REPLY: 2:250/300 5e1f00aa\r") != std::string::npos, kludges);
    EXPECT_EQ(reply.find("\x01MSGID: 2:250/1 ") != std::string::npos, kludges);

    CrashMail crashmail(node.Sub("cm"), node.Sub("NETMAIL"), true);
    ASSERT_EQ(crashmail.Scan(), 0) << crashmail.Log();
    reply = ReadFileBytes(node.Sub("NETMAIL/" + names[0]));
    EXPECT_EQ((Word(reply, 186) & kSent) != 0, kludges) << crashmail.Log();
    EXPECT_EQ(crashmail.OutboundFor("00fa012c").empty(), !kludges) << crashmail.Log();
  }
}

}  // namespace
