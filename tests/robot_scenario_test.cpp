// Whole-program runs of the request robot (ALLFIX MGR) and of the
// command-line echo management (ALLFIX ADD, DELETE, NOTIFY).
#include <gtest/gtest.h>

#include <cstring>

#include "common/fido_address.h"
#include "common/text.h"
#include "config/record_bytes.h"
#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

namespace {

// A stored message as the tests write and read it.
struct Msg {
  std::string from, to, subject;
  FidoAddress origin, destination;  // zones travel in the INTL line
  uint16_t attributes = 0;
  std::vector<std::string> body;  // lines, control lines included
};

std::string MsgBytes(const Msg& m) {
  std::string h(190, '\0');
  uint8_t* b = reinterpret_cast<uint8_t*>(h.data());
  record::PutCString(b, 0, 36, m.from);
  record::PutCString(b, 36, 36, m.to);
  record::PutCString(b, 72, 72, m.subject);
  record::PutCString(b, 144, 20, "07 Mar 26  14:00:00");
  record::PutU16(b, 166, m.destination.node);
  record::PutU16(b, 168, m.origin.node);
  record::PutU16(b, 172, m.origin.net);
  record::PutU16(b, 174, m.destination.net);
  record::PutU16(b, 186, m.attributes);
  std::string text =
      "\x01INTL " + FormatNodeAddress(m.destination) + " " + FormatNodeAddress(m.origin) + "\r";
  for (const std::string& line : m.body) text += line + "\r";
  return h + text + std::string(1, '\0');
}

Msg ReadMsg(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  bytes.resize(std::max<size_t>(bytes.size(), 190));
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  Msg m;
  m.from = record::GetCString(b, 0, 36);
  m.to = record::GetCString(b, 36, 36);
  m.subject = record::GetCString(b, 72, 72);
  m.destination = {0, record::GetU16(b, 174), record::GetU16(b, 166), 0};
  m.origin = {0, record::GetU16(b, 172), record::GetU16(b, 168), 0};
  m.attributes = record::GetU16(b, 186);
  std::string text = bytes.substr(190);
  EXPECT_FALSE(text.empty() || text.back() != '\0') << path << ": no closing zero byte";
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  while (start < text.size()) {
    size_t cr = text.find('\r', start);
    if (cr == std::string::npos) cr = text.size();
    m.body.push_back(text.substr(start, cr - start));
    start = cr + 1;
  }
  return m;
}

const std::string kDashes18(18, '-');

// The fixed frame of every reply around the given lines.
std::vector<std::string> ReplyBody(const std::string& intl, std::vector<std::string> lines,
                                   bool help = false) {
  std::vector<std::string> body = {
      "\x01"
      "INTL " +
          intl,
      "", "Ferro  2.50 Beta 7", kDashes18};
  if (help) {
    std::vector<std::string> block = {
        "",
        "Request must be made to FERRO or ALLFIX. Please supply your password",
        "in the subject of the message. The following commands are availible through",
        "the current version of Ferro for TriBBS",
        "",
        "+<AREANAME>     Add an Echo",
        "-<AREANAME>     Delete an Echo",
        "%LIST           List all Availible File Echoes",
        "%QUERY          List all Connected File Echoes",
        "%HELP           This Screen",
        "%PWD <password> Change your password",
        ""};
    body.insert(body.end(), block.begin(), block.end());
  }
  body.insert(body.end(), lines.begin(), lines.end());
  for (const char* l : {"", "---", "Ferro NetMail Request"}) body.push_back(l);
  return body;
}

std::string Dots(const std::string& name) { return PadRight(name, '.', 20); }

AreaRecord AreaWith(const std::string& name, std::vector<std::pair<int, std::string>> slots,
                    bool allow_list = true) {
  AreaRecord a = MakeArea(name, 1);
  for (const auto& [slot, address] : slots) a.Downlinks[size_t(slot - 1)] = ParseAddress(address);
  a.AllowList = allow_list;
  return a;
}

class RobotScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirs(node.Sub("NETMAIL"));
    node.config.MainAka = ParseAddress("1:100/1");
    node.config.NetmailPath = node.Sub("NETMAIL") + "\\";
    node.config.LogFile = "FERRO.LOG";
    NodeRecord n5 = MakeNode("1:100/5", "Secret");
    n5.RoutingType = 2;  // crash
    n5.UseKillFlag = true;
    node.nodes = {n5, MakeNode("1:100/6", "SIXPASS")};
  }
  void Put(int number, const Msg& m) {
    WriteFileBytes(node.Sub("NETMAIL/" + std::to_string(number) + ".MSG"), MsgBytes(m));
  }
  std::vector<AreaRecord> AreasOnDisk() {
    std::string bytes = ReadFileBytes(node.Sub("TICAREAS.DAT"));
    std::vector<AreaRecord> areas;
    for (size_t off = 0; off + kAreaRecordSize <= bytes.size(); off += kAreaRecordSize)
      areas.push_back(
          DecodeAreaRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + off, kAreaRecordSize));
    return areas;
  }
  // The replies the run wrote, in the order of their numbers.
  std::vector<Msg> Replies() {
    std::vector<std::pair<int, Msg>> found;
    for (const std::string& name : ListDir(node.Sub("NETMAIL"))) {
      Msg m = ReadMsg(node.Sub("NETMAIL/" + name));
      if (m.subject == "Request Compliance") found.emplace_back(std::stoi(name), m);
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Msg> replies;
    for (auto& f : found) replies.push_back(f.second);
    return replies;
  }
  static Msg Request(const std::string& to, const std::string& subject, const std::string& from,
                     std::vector<std::string> body) {
    Msg m;
    m.from = "Some Sysop";
    m.to = to;
    m.subject = subject;
    m.origin = ParseAddress(from);
    m.destination = ParseAddress("1:100/1");
    m.body = std::move(body);
    return m;
  }

  TestNode node;
};

TEST_F(RobotScenario, AnsweredDeletedAndAppliedOnlyWithThePassword) {
  node.areas = {AreaWith("FOO", {{3, "1:100/5"}}), AreaWith("BAR", {{1, "1:100/6"}}),
                AreaWith("HIDDEN", {}, false)};
  node.WriteDataFiles();
  Put(1, Request("ferro", "secret", "1:100/5",
                 {"+bar", "-FOO", "%LIST", "%QUERY", "%HELP", "Just a line", "---"}));
  Put(2, Request("ALLFIX", "Secret", "1:100/9", {"+FOO"}));  // not a known node
  Msg received = Request("FERRO", "Secret", "1:100/5", {"+HIDDEN"});
  received.attributes = 0x0004;
  Put(3, received);
  Put(4, Request("Sysop", "Secret", "1:100/5", {"+HIDDEN"}));

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Password OK!\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Password Failed!\n"), std::string::npos) << r.out;
  EXPECT_EQ(UpperCase(r.out).find("SECRET"), std::string::npos) << r.out;
  EXPECT_EQ(UpperCase(ReadFileBytes(node.Sub("FERRO.LOG"))).find("SECRET"), std::string::npos);

  std::vector<std::string> left = ListDir(node.Sub("NETMAIL"));
  EXPECT_EQ(std::count(left.begin(), left.end(), "1.MSG"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), "2.MSG"), 0);
  EXPECT_EQ(ReadFileBytes(node.Sub("NETMAIL/3.MSG")), MsgBytes(received));
  EXPECT_TRUE(HostFileExists(node.Sub("NETMAIL/4.MSG")));

  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].from, "Ferro Request");
  EXPECT_EQ(replies[0].to, "Sysop");
  EXPECT_EQ(replies[0].attributes, 0x0001 | 0x0002 | 0x0080);  // private, crash, kill/sent
  EXPECT_EQ(replies[0].destination.node, 5);
  EXPECT_EQ(replies[0].body,
            ReplyBody("1:100/5 1:100/1",
                      {Dots("BAR") + "Area Added!", Dots("FOO") + "Area Disconnected.", "",
                       "List Compliance", "---------------", "", "   FOO", "   BAR", "",
                       "Query Compliance", "---------------", "", "   BAR",
                       Dots("--") + "Request Not Found!"},
                      true));
  EXPECT_EQ(replies[1].attributes, 0x0001);
  EXPECT_EQ(replies[1].destination.node, 9);
  EXPECT_EQ(replies[1].body, ReplyBody("1:100/9 1:100/1", {}));

  std::vector<AreaRecord> areas = AreasOnDisk();
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(FormatAddress(areas[0].Downlinks[2]), "");
  EXPECT_EQ(FormatAddress(areas[1].Downlinks[0]), "1:100/6");
  EXPECT_EQ(FormatAddress(areas[1].Downlinks[1]), "1:100/5");
  EXPECT_EQ(AsBytes(EncodeAreaRecord(areas[2])), AsBytes(EncodeAreaRecord(node.areas[2])));
}

TEST_F(RobotScenario, AnUplinkAreaIsCreatedByTheFirstRequestAndJoinedByTheSecond) {
  node.areas = {AreaWith("FOO", {})};
  UplinkRecord up;
  up.Address = ParseAddress("1:1/1");
  up.AreaListFile = "UPLINK.NA";
  node.uplinks = {up};
  node.WriteDataFiles();
  WriteFileBytes(node.Sub("UPLINK.NA"), "NEWECHO  Fresh files\r\nOTHER    More\r\n");
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"+NewEcho"}));
  Put(2, Request("FERRO", "SECRET", "1:100/5", {"+NEWECHO"}));

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].body,
            ReplyBody("1:100/5 1:100/1", {Dots("NEWECHO") + "Area Forwarded to Uplink"}));
  EXPECT_EQ(replies[1].body, ReplyBody("1:100/5 1:100/1", {Dots("NEWECHO") + "Area Added!"}));
  std::vector<AreaRecord> areas = AreasOnDisk();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1].AreaName, "NEWECHO");
  EXPECT_EQ(FormatAddress(areas[1].Downlinks[0]), "1:100/5");
}

TEST_F(RobotScenario, PwdChangesThePasswordForTheRestOfTheRun) {
  node.areas = {AreaWith("FOO", {})};
  node.WriteDataFiles();
  std::string ticpass = ReadFileBytes(node.Sub("TICPASS.DAT"));
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"%PWD NewOne"}));
  Put(2, Request("FERRO", "SECRET", "1:100/5", {"+FOO"}));  // the old one: refused
  Put(3, Request("FERRO", "newone", "1:100/5", {"+FOO"}));

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(UpperCase(r.out).find("NEWONE"), std::string::npos) << r.out;
  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].body,
            ReplyBody("1:100/5 1:100/1", {"", "Your new password is set to:  NewOne", ""}));
  EXPECT_EQ(replies[1].body, ReplyBody("1:100/5 1:100/1", {}));
  EXPECT_EQ(replies[2].body, ReplyBody("1:100/5 1:100/1", {Dots("FOO") + "Area Added!"}));
  // The new password is in TICPASS.DAT too, the only node file that is read.
  NodeRecord changed = node.nodes[0];
  changed.Password = "NewOne";
  const std::string both =
      AsBytes(EncodeNodeRecord(changed)) + AsBytes(EncodeNodeRecord(node.nodes[1]));
  EXPECT_NE(ReadFileBytes(node.Sub("TICPASS.DAT")), ticpass);
  EXPECT_EQ(ReadFileBytes(node.Sub("TICPASS.DAT")), both);
  EXPECT_EQ(ReadFileBytes(node.Sub("TICNODES.DAT")), both);
  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find("Password Changed: 1:100/5, by netmail request\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(UpperCase(log).find("NEWONE"), std::string::npos) << log;
}

// The old %PWD wrote only TICNODES.DAT, which nothing reads: the node's next
// TICs, sent with the new password, failed with "Wrong Password".
TEST_F(RobotScenario, ANewPasswordHoldsForTheNodesNextTics) {
  BbsTree bbs{node.Sub("TRIBBS")};
  bbs.Write({0});
  for (const char* d : {"IN", "PASS"}) MakeDirs(node.Sub(d));
  node.config.BbsPath = bbs.node_directory();
  node.config.InboundPath = node.Sub("IN") + "\\";
  node.config.PassThroughPath = node.Sub("PASS") + "\\";
  node.areas = {AreaWith("GAMES", {})};
  node.areas[0].BbsAreaNumber = 0;  // pass-through
  node.WriteDataFiles();
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"%PWD  Fresh "}));
  ASSERT_EQ(node.Run({"ALLFIX", "MGR"}).exit_code, 0);

  struct Case {
    const char* pw;
    bool imported;
  } cases[] = {{"SECRET", false}, {"fresh", true}};
  for (const Case& c : cases) {
    WriteFileBytes(node.Sub("IN/GAME.ZIP"), "zipbytes");
    WriteFileBytes(node.Sub("IN/A.TIC"), std::string("Area GAMES\r\nFile GAME.ZIP\r\n"
                                                     "Desc A game\r\nFrom 1:100/5\r\n"
                                                     "Origin 1:100/5\r\nCrc 1A2B3C4D\r\nPw ") +
                                             c.pw + "\r\n");
    RunResult r = node.Run({});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(HostFileExists(node.Sub("PASS/GAME.ZIP")), c.imported) << c.pw << r.out;
    EXPECT_EQ(HostFileExists(node.Sub("IN/A.TIC")), !c.imported) << c.pw;
  }
}

TEST_F(RobotScenario, AnEmptyNewPasswordIsRefused) {
  node.areas = {AreaWith("FOO", {})};
  node.WriteDataFiles();
  const std::string ticpass = ReadFileBytes(node.Sub("TICPASS.DAT"));
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"%PWD", "%PWD    "}));
  Put(2, Request("FERRO", "SECRET", "1:100/5", {"+FOO"}));  // the old one still holds

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> kept = {"", "Your password is not changed; the old one stays.",
                                         ""};
  std::vector<std::string> both = kept;
  both.insert(both.end(), kept.begin(), kept.end());
  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].body, ReplyBody("1:100/5 1:100/1", both));
  EXPECT_EQ(replies[1].body, ReplyBody("1:100/5 1:100/1", {Dots("FOO") + "Area Added!"}));
  EXPECT_EQ(ReadFileBytes(node.Sub("TICPASS.DAT")), ticpass);
  EXPECT_NE(ReadFileBytes(node.Sub("FERRO.LOG"))
                .find("Password Kept   : 1:100/5 - the new password is empty\r\n"),
            std::string::npos);
}

TEST_F(RobotScenario, BadRequestsGetTheirAnswersAndLoseNothing) {
  node.areas = {AreaWith("FOO", {})};
  node.WriteDataFiles();
  Put(1, Request("FERRO", "", "1:100/5", {"+FOO"}));  // empty subject
  Put(2, Request("FERRO", "SECRET", "1:100/5", {std::string(100000, 'x')}));
  std::vector<std::string> many;
  for (int i = 0; i < 500; ++i) many.push_back("+AREA" + std::to_string(i));
  many.push_back("+" + std::string(300, 'L'));
  Put(3, Request("FERRO", "SECRET", "1:100/5", many));

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].body, ReplyBody("1:100/5 1:100/1", {}));
  EXPECT_EQ(replies[1].body, ReplyBody("1:100/5 1:100/1", {}));
  // 500 areas not found; the long line wraps at 78 and its first part is
  // looked up as one name.
  ASSERT_EQ(replies[2].body.size(), ReplyBody("", {}).size() + 501);
  EXPECT_EQ(replies[2].body[4], Dots("AREA0") + "Request Not Found!");
  EXPECT_EQ(replies[2].body[504], PadRight("", 'L', 20) + "Request Not Found!");
  EXPECT_EQ(AsBytes(EncodeAreaRecord(AreasOnDisk()[0])), AsBytes(EncodeAreaRecord(node.areas[0])));
  for (int n = 1; n <= 3; ++n)
    EXPECT_FALSE(HostFileExists(node.Sub("NETMAIL/" + std::to_string(n) + ".MSG")));
}

TEST_F(RobotScenario, AllfixAddConnectsEachNamedArea) {
  node.areas = {AreaWith("FOO", {}), AreaWith("BAR", {{1, "2:250/7"}})};
  node.WriteDataFiles();
  RunResult r = node.Run({"ALLFIX", "ADD", "2:250/7", "foo", "BAR", "NONE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.out.ends_with(
      "Adding Echoes for : 2:250/7\n\n"
      "Finding : FOO\nFinding : BAR\nFinding : NONE\n" +
      Dots("FOO") + "Area Added!\n" + Dots("BAR") + "Area Already Connected!\n" + Dots("NONE") +
      "Request Not Found!\n"
      // 2:250/7 has no TICPASS.DAT record in this node
      "No Node Record  : 2:250/7 is not in TICPASS.DAT; its TICs will "
      "carry no password\n"))
      << r.out;
  EXPECT_EQ(FormatAddress(AreasOnDisk()[0].Downlinks[0]), "2:250/7");
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());

  r = node.Run({"ALLFIX", "DELETE", "2:250/7", "BAR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.out.ends_with("Deleting Echoes for : 2:250/7\n\nFinding : BAR\n" + Dots("BAR") +
                              "Area Disconnected.\n"))
      << r.out;
  EXPECT_EQ(AreasOnDisk()[1].Downlinks[0].zone, 0);
}

// Read leniently, "garbage" was 0:0/0, which equals every free slot: ADD
// printed "Area Already Connected!" once per free slot (28 here).
TEST_F(RobotScenario, AWordThatIsNoAddressIsRefusedWithOneLine) {
  AreaRecord fdnutil = AreaWith("FDNUTIL", {{1, "2:250/7"}, {2, "2:250/8"}});
  node.areas = {fdnutil};
  node.WriteDataFiles();
  for (std::vector<std::string> words :
       {std::vector<std::string>{"ALLFIX", "ADD", "garbage", "FDNUTIL"},
        {"ALLFIX", "DELETE", "garbage", "FDNUTIL"},
        {"ALLFIX", "NOTIFY", "garbage"},
        {"ALLFIX", "ADD", "250/7", "FDNUTIL"},    // no zone
        {"ALLFIX", "ADD", "0:250/7", "FDNUTIL"},  // zone 0 is no address
        {"ALLFIX", "ADD", "2:250/7x", "FDNUTIL"},
        {"ALLFIX", "ADD", "2:250/70000", "FDNUTIL"}}) {  // beyond 16 bits
    RunResult r = node.Run(words);
    const std::string line =
        "Invalid Address : \"" + words[2] + "\" is not a node address (zone:net/node)\n";
    EXPECT_EQ(r.exit_code, 1) << words[1] << " " << words[2];
    EXPECT_TRUE(r.out.ends_with("Processing ALLFIX Commands... \n" + line)) << r.out;
    EXPECT_EQ(r.out.find("Area "), std::string::npos) << r.out;
  }
  EXPECT_EQ(AsBytes(EncodeAreaRecord(AreasOnDisk()[0])), AsBytes(EncodeAreaRecord(fdnutil)));
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());
  EXPECT_NE(ReadFileBytes(node.Sub("FERRO.LOG"))
                .find("Invalid Address : \"garbage\" is not a node address (zone:net/node)\r\n"),
            std::string::npos);

  // A domain is part of how addresses are written today.
  RunResult r = node.Run({"ALLFIX", "ADD", "2:250/9@fidonet", "FDNUTIL"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(Dots("FDNUTIL") + "Area Added!\n"), std::string::npos) << r.out;
  EXPECT_EQ(FormatAddress(AreasOnDisk()[0].Downlinks[2]), "2:250/9");
}

TEST_F(RobotScenario, EveryChangeToTheAreasIsLoggedWithWhoAsked) {
  node.areas = {AreaWith("FOO", {}), AreaWith("BAR", {{1, "1:100/5"}})};
  node.WriteDataFiles();
  ASSERT_EQ(node.Run({"ALLFIX", "ADD", "2:250/7", "FOO", "BAR"}).exit_code, 0);
  ASSERT_EQ(node.Run({"ALLFIX", "DELETE", "2:250/7", "FOO"}).exit_code, 0);
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"+FOO", "-BAR", "-NONE", "+FOO"}));
  ASSERT_EQ(node.Run({"ALLFIX", "MGR"}).exit_code, 0);

  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  std::vector<std::string> changes;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    std::string line = log.substr(at, end - at);
    if (line.starts_with("Connected") || line.starts_with("Disconnected")) changes.push_back(line);
    at = end + 2;
  }
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "Connected       : FOO - 2:250/7, by ALLFIX ADD",
                         "Connected       : BAR - 2:250/7, by ALLFIX ADD",
                         "Disconnected    : FOO - 2:250/7, by ALLFIX DELETE",
                         "Connected       : FOO - 1:100/5, by netmail request",
                         "Disconnected    : BAR - 1:100/5, by netmail request",
                     }))
      << log;
}

TEST_F(RobotScenario, AReplyThatCannotBeSavedIsToldInTheLogWithItsPlace) {
  node.areas = {AreaWith("FOO", {})};
  node.WriteDataFiles();
  WriteFileBytes(node.Sub("NETMAIL/31999.MSG"), "the last number");
  Put(1, Request("FERRO", "SECRET", "1:100/5", {"%LIST"}));
  RunResult r = node.Run({"ALLFIX", "MGR"});
  // The request stays for the next run, which answers it.
  ASSERT_EQ(r.exit_code, 69) << r.out;
  const std::string line = "Error Saving    : " + node.Sub("NETMAIL") +
                           "/ - the directory is full: every message number up to 31999 is taken";
  const std::string kept =
      "Left for Next Run: " + node.Sub("NETMAIL") + "/1.MSG - its reply was not saved";
  EXPECT_NE(r.out.find("Error Saving\n" + line + "\n" + kept + "\n"), std::string::npos) << r.out;
  const std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find(line + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(kept + "\r\n"), std::string::npos);
  EXPECT_EQ(ListDir(node.Sub("NETMAIL")), (std::vector<std::string>{"1.MSG", "31999.MSG"}));
}

TEST_F(RobotScenario, TooFewWordsEndWithCodeOne) {
  node.areas = {AreaWith("FOO", {})};
  node.WriteDataFiles();
  for (std::vector<std::string> words : {std::vector<std::string>{"ALLFIX", "ADD", "2:250/7"},
                                         {"ALLFIX", "DELETE", "2:250/7"},
                                         {"ALLFIX", "NOTIFY"}}) {
    RunResult r = node.Run(words);
    EXPECT_EQ(r.exit_code, 1) << words[1];
    EXPECT_TRUE(r.out.ends_with("Not Enough Parameters!\n")) << r.out;
  }
  EXPECT_EQ(AsBytes(EncodeAreaRecord(AreasOnDisk()[0])), AsBytes(EncodeAreaRecord(node.areas[0])));
}

TEST_F(RobotScenario, NotifySendsTheNodeItsAreasFromTheMainAddress) {
  node.areas = {AreaWith("FOO", {{2, "1:100/6"}}), AreaWith("BAR", {}),
                AreaWith("HIDDEN", {{1, "1:100/6"}}, false)};
  node.WriteDataFiles();
  RunResult r = node.Run({"ALLFIX", "NOTIFY", "1:100/6"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.out.ends_with("Notifing : 1:100/6\n\n")) << r.out;
  std::vector<Msg> replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].attributes, 0x0001);
  EXPECT_EQ(replies[0].body,
            ReplyBody("1:100/6 1:100/1",
                      {"", "Query Compliance", "---------------", "", "   FOO", "   HIDDEN", "",
                       "List Compliance", "---------------", "", "   FOO", "   BAR"}));
}

}  // namespace
