// The filefix robot peers talk to, on nodes laid out as sysops lay them
// out: the names and commands of [robot], requests sent on to the uplink
// for real, and areas created by their first TIC, between two Ferro nodes
// whose netmail is carried from one netmail directory to the other by hand
// (as a tosser packing and tossing it would leave it), or by the real
// CrashMail of each node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/little_endian.h"
#include "common/text.h"
#include "tests/support/crashmail_link.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

struct Netmail {
  std::string file;  // its name in the netmail directory
  std::string from, to, subject, text;
};

uint16_t PartOf(const std::string& address, char before, char after) {
  size_t start = address.find(before) + 1;
  size_t end = address.find(after, start);
  return uint16_t(std::stoi(address.substr(start, end - start)));
}

// A request as a downlink's tosser leaves it: the INTL line carries the zones.
void PutRequest(SysopNode& node, int number, const std::string& from_address,
                const std::string& to_address, const std::string& to, const std::string& subject,
                const std::vector<std::string>& body) {
  uint8_t h[190] = {};
  auto text_at = [&](size_t at, const std::string& t) {
    t.copy(reinterpret_cast<char*>(h + at), t.size());
  };
  text_at(0, "A Downlink");
  text_at(36, to);
  text_at(72, subject);
  text_at(144, "07 Mar 26  14:00:00");
  le::PutU16(h, 166, PartOf(to_address + ".", '/', '.'));
  le::PutU16(h, 168, PartOf(from_address + ".", '/', '.'));
  le::PutU16(h, 172, PartOf(from_address, ':', '/'));
  le::PutU16(h, 174, PartOf(to_address, ':', '/'));
  std::string text = "\x01INTL " + to_address + " " + from_address + "\r";
  for (const std::string& line : body) text += line + "\r";
  WriteFileBytes(node.Sub("netmail/" + std::to_string(number) + ".MSG"),
                 std::string(reinterpret_cast<const char*>(h), sizeof h) + text + '\0');
}

std::vector<Netmail> NetmailOf(const SysopNode& node) {
  std::vector<Netmail> all;
  for (const std::string& name : ListDir(node.Sub("netmail"))) {
    std::string bytes = ReadFileBytes(node.Sub("netmail/" + name));
    if (bytes.size() < 190) continue;
    auto field = [&](size_t at, size_t width) {
      std::string f = bytes.substr(at, width);
      return f.substr(0, f.find('\0'));
    };
    std::string text = bytes.substr(190);
    all.push_back(
        {name, field(0, 36), field(36, 36), field(72, 72), text.substr(0, text.find('\0'))});
  }
  return all;
}

// The one message to `to` (any case); fails the test unless there is one.
Netmail OnlyMessageTo(const SysopNode& node, const std::string& to) {
  std::vector<Netmail> found;
  for (const Netmail& m : NetmailOf(node))
    if (UpperCase(m.to) == UpperCase(to)) found.push_back(m);
  EXPECT_EQ(found.size(), 1u) << "messages to " << to;
  return found.empty() ? Netmail{} : found.front();
}

// The TICs in the outbound whose To line names `to`.
std::vector<std::string> TicsTo(const SysopNode& node, const std::string& to) {
  std::vector<std::string> tics;
  for (const std::string& name : ListDir(node.Sub("out"))) {
    if (!name.ends_with(".TIC") && !name.ends_with(".tic")) continue;
    std::string text = ReadFileBytes(node.Sub("out/" + name));
    if (Has(text, "To " + to + "\r\n") || Has(text, "To " + to + ".0\r\n")) tics.push_back(text);
  }
  return tics;
}

std::string Dots(const std::string& name) { return PadRight(name, '.', 20); }

const char* kModernRobot =
    "[robot]\nnames = [\"FERRO\", \"ALLFIX\", \"FileFix\", \"FileMgr\", \"Raid\"]\n"
    "commands = true\nforward_requests = true\n";

// The hub (2:250/1), its uplink 2:250/100 listing NEWAREA in UPLINK.NA, and
// the uplink as a Ferro node of its own whose downlink is the hub.
struct TwoNodes {
  SysopNode hub;
  SysopNode uplink;

  TwoNodes(const std::string& hub_settings, const std::string& uplink_areas,
           const std::string& uplink_settings = kModernRobot) {
    hub.nodes +=
        "\n[[uplinks]]\naddress = \"2:250/100\"\npassword = \"UPLINK\"\n"
        "area_list = \"UPLINK.NA\"\n";
    hub.Import();
    WriteFileBytes(hub.Sub("UPLINK.NA"), "NEWAREA  New files of the uplink\r\n");
    hub.WriteSettings(hub_settings);

    uplink.main_aka = "2:250/100";
    uplink.areas = uplink_areas;
    uplink.nodes =
        "[[nodes]]\naddress = \"2:250/1\"\npassword = \"UPLINK\"\n\n"
        "[[nodes]]\naddress = \"2:250/200\"\npassword = \"FEED\"\n";
    uplink.Import();
    uplink.WriteSettings(uplink_settings);
  }

  // A file hatched at the uplink's feed 2:250/200 arrives at the uplink,
  // which forwards it; its TIC for the hub and the file are carried into
  // the hub's inbound.
  void UplinkFile(const std::string& area, const std::string& file, const std::string& tic) {
    uplink.Tic(tic,
               {"Area " + area, "File " + file, "Desc A new file", "From 2:250/200",
                "Origin 2:250/200", "Pw FEED", "Seenby 2:250/200"},
               file, "new file bytes");
    RunResult r = uplink.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<std::string> to_hub;
    for (const std::string& name : ListDir(uplink.Sub("out"))) {
      std::string text = ReadFileBytes(uplink.Sub("out/" + name));
      if (!Has(text, "File " + file)) continue;
      WriteFileBytes(hub.Sub("in/" + name), text);
      std::filesystem::remove(uplink.Sub("out/" + name));
      to_hub.push_back(name);
    }
    ASSERT_EQ(to_hub.size(), 1u) << "TICs for the hub\n" << uplink.Log();
    WriteFileBytes(hub.Sub("in/" + file), "new file bytes");
  }
};

const char* kNewAreaAtUplink =
    "[[areas]]\nname = \"NEWAREA\"\nbbs_area = 0\ndownlinks = []\nuse_aka = \"2:250/100\"\n";

TEST(FilefixRobot, ARequestOnlyTheUplinkListsIsForwardedLinkedAndItsFilesArrive) {
  TwoNodes nodes(kModernRobot, kNewAreaAtUplink);
  SysopNode& hub = nodes.hub;
  SysopNode& uplink = nodes.uplink;

  PutRequest(hub, 1, "2:250/7", "2:250/1", "FileMgr", "DOWN7", {"+NEWAREA", "--- GoldED"});
  RunResult asked = hub.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(asked.exit_code, 0) << asked.out << asked.err;
  EXPECT_TRUE(
      Has(OnlyMessageTo(hub, "Sysop").text, Dots("NEWAREA") + "Requested from Uplink, Added!"))
      << hub.Log();
  EXPECT_TRUE(Has(hub.Log(), "Area Created    : NEWAREA - fed by uplink 2:250/100")) << hub.Log();
  EXPECT_TRUE(Has(hub.Log(), "Requested       : NEWAREA from FileFix at 2:250/100")) << hub.Log();
  Netmail request = OnlyMessageTo(hub, "FileFix");
  EXPECT_EQ(request.subject, "UPLINK");
  EXPECT_TRUE(Has(request.text, "\r+NEWAREA\r")) << request.text;

  // Another downlink's request before the first file: linked, nothing new sent.
  std::filesystem::remove(hub.Sub("netmail/" + OnlyMessageTo(hub, "Sysop").file));
  PutRequest(hub, 20, "2:250/8", "2:250/1", "ALLFIX", "DOWN8", {"+NEWAREA"});
  RunResult again = hub.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_TRUE(Has(OnlyMessageTo(hub, "Sysop").text, Dots("NEWAREA") + "Area Added!"));
  OnlyMessageTo(hub, "FileFix");  // still the one of the first run

  // The request carried to the uplink, whose Ferro answers it.
  WriteFileBytes(uplink.Sub("netmail/" + request.file),
                 ReadFileBytes(hub.Sub("netmail/" + request.file)));
  RunResult answered = uplink.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(answered.exit_code, 0) << answered.out << answered.err;
  EXPECT_TRUE(Has(uplink.Log(), "Connected       : NEWAREA - 2:250/1, by netmail request"))
      << uplink.Log();
  EXPECT_TRUE(Has(OnlyMessageTo(uplink, "Sysop").text, Dots("NEWAREA") + "Area Added!"));

  // The uplink's next file reaches both downlinks of the hub.
  nodes.UplinkFile("NEWAREA", "NEWFILE.ZIP", "TI000001.TIC");
  RunResult forwarded = hub.Run();
  ASSERT_EQ(forwarded.exit_code, 0) << forwarded.out << forwarded.err;
  EXPECT_EQ(TicsTo(hub, "2:250/7").size(), 1u) << hub.Log();
  EXPECT_EQ(TicsTo(hub, "2:250/8").size(), 1u) << hub.Log();
  EXPECT_TRUE(HostFileExists(hub.Sub("pass/NEWFILE.ZIP"))) << hub.Log();
}

// The same with the real CrashMail of each node carrying the netmail: the
// hub's request packed, delivered as a packet and tossed into the uplink's
// netmail directory, the uplink's reply back the same way, and the
// uplink's next file sent by its file attaches.
TEST(FilefixRobot, CrashMailCarriesTheForwardedRequestTheReplyAndTheFile) {
  ASSERT_EQ(std::system("command -v crashmail >/dev/null"), 0)
      << "crashmail is not installed (tools/setup.sh installs it)";
  // CrashMail exports Local messages only; with kludges every message is.
  const std::string kludges = "[netmail]\nkludges = true\n";
  TwoNodes nodes(kModernRobot + kludges, kNewAreaAtUplink, kModernRobot + kludges);
  SysopNode& hub = nodes.hub;
  SysopNode& uplink = nodes.uplink;
  CrashMailLink hub_mail(hub.Sub("cm"), "2:250/1", hub.Sub("netmail"), {"2:250/100", "2:250/7"});
  CrashMailLink uplink_mail(uplink.Sub("cm"), "2:250/100", uplink.Sub("netmail"), {"2:250/1"});

  PutRequest(hub, 1, "2:250/7", "2:250/1", "FileMgr", "DOWN7", {"+NEWAREA", "--- GoldED"});
  RunResult asked = hub.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(asked.exit_code, 0) << asked.out << asked.err;
  EXPECT_TRUE(Has(hub.Log(), "Connected       : NEWAREA - 2:250/7, by netmail request"))
      << hub.Log();
  OnlyMessageTo(hub, "FileFix");
  ASSERT_EQ(hub_mail.Scan(), 0) << hub_mail.Log();
  EXPECT_TRUE(Has(hub_mail.Log(), "to \"FileFix\" at 2:250/100")) << hub_mail.Log();
  ASSERT_EQ(hub_mail.DeliverTo(uplink_mail), std::vector<std::string>{"00fa0064.out"})
      << hub_mail.Log();
  ASSERT_EQ(uplink_mail.Toss(), 0) << uplink_mail.Log();
  EXPECT_TRUE(Has(uplink_mail.Log(), "Imported messages:      1")) << uplink_mail.Log();
  Netmail arrived = OnlyMessageTo(uplink, "FileFix");
  EXPECT_EQ(arrived.subject, "UPLINK");
  EXPECT_TRUE(Has(arrived.text, "\r+NEWAREA\r")) << arrived.text;

  RunResult answered = uplink.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(answered.exit_code, 0) << answered.out << answered.err;
  EXPECT_TRUE(Has(uplink.Log(), "Connected       : NEWAREA - 2:250/1, by netmail request"))
      << uplink.Log();
  for (const Netmail& m : NetmailOf(uplink)) EXPECT_NE(UpperCase(m.to), "FILEFIX") << "answered";

  // The reply goes back to the hub's sysop, whom the hub's robot leaves alone.
  ASSERT_EQ(uplink_mail.Scan(), 0) << uplink_mail.Log();
  ASSERT_EQ(uplink_mail.DeliverTo(hub_mail), std::vector<std::string>{"00fa0001.out"})
      << uplink_mail.Log();
  ASSERT_EQ(hub_mail.Toss(), 0) << hub_mail.Log();
  Netmail reply = OnlyMessageTo(hub, "A Sysop");
  EXPECT_EQ(reply.from, "Ferro Request");
  EXPECT_TRUE(Has(reply.text, Dots("NEWAREA") + "Area Added!")) << reply.text;
  std::vector<Netmail> before = NetmailOf(hub);
  RunResult reread = hub.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(reread.exit_code, 0) << reread.out << reread.err;
  EXPECT_EQ(NetmailOf(hub).size(), before.size()) << hub.Log();

  // The uplink's next file: its attaches packed, the files they name and the
  // packet delivered, the packet tossed; the hub forwards the TIC.
  uplink.Tic("TI000001.TIC",
             {"Area NEWAREA", "File NEWFILE.ZIP", "Desc A new file", "From 2:250/200",
              "Origin 2:250/200", "Pw FEED", "Seenby 2:250/200"},
             "NEWFILE.ZIP", "new file bytes");
  RunResult hatched = uplink.Run();
  ASSERT_EQ(hatched.exit_code, 0) << hatched.out << hatched.err;
  ASSERT_EQ(uplink_mail.Scan(), 0) << uplink_mail.Log();
  std::vector<std::string> files = uplink_mail.FlowPathsFor("2:250/1");
  ASSERT_EQ(files.size(), 2u) << uplink_mail.Log();
  for (const std::string& path : files)
    WriteFileBytes(hub.Sub("in/" + path.substr(path.find_last_of('/') + 1)), ReadFileBytes(path));
  ASSERT_EQ(uplink_mail.DeliverTo(hub_mail).size(), 1u) << uplink_mail.Log();
  ASSERT_EQ(hub_mail.Toss(), 0) << hub_mail.Log();

  RunResult forwarded = hub.Run();
  ASSERT_EQ(forwarded.exit_code, 0) << forwarded.out << forwarded.err;
  EXPECT_EQ(TicsTo(hub, "2:250/7").size(), 1u) << hub.Log();
  EXPECT_EQ(ReadFileBytes(hub.Sub("pass/NEWFILE.ZIP")), "new file bytes") << hub.Log();
}

TEST(FilefixRobot, AnAreaIsCreatedByTheUplinksFirstTicAndThenRequested) {
  TwoNodes nodes(std::string(kModernRobot) + "[autocreate]\nnodes = [\"2:250/100\"]\n",
                 "[[areas]]\nname = \"AUTOAREA\"\nbbs_area = 0\ndownlinks = [\"2:250/1\"]\n"
                 "use_aka = \"2:250/100\"\n");
  SysopNode& hub = nodes.hub;

  nodes.UplinkFile("AUTOAREA", "FIRST.ZIP", "TI000001.TIC");
  RunResult created = hub.Run();
  ASSERT_EQ(created.exit_code, 0) << created.out << created.err;
  EXPECT_TRUE(Has(hub.Log(), "Area Created    : AUTOAREA - fed by 2:250/100, pass-through"))
      << hub.Log();
  EXPECT_FALSE(Has(hub.Log(), "Area Not Found")) << hub.Log();
  EXPECT_TRUE(HostFileExists(hub.Sub("pass/FIRST.ZIP"))) << hub.Log();

  PutRequest(hub, 1, "2:250/7", "2:250/1", "Raid", "DOWN7", {"AUTOAREA"});
  RunResult asked = hub.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(asked.exit_code, 0) << asked.out << asked.err;
  EXPECT_TRUE(Has(OnlyMessageTo(hub, "Sysop").text, Dots("AUTOAREA") + "Area Added!")) << hub.Log();

  nodes.UplinkFile("AUTOAREA", "SECOND.ZIP", "TI000002.TIC");
  RunResult forwarded = hub.Run();
  ASSERT_EQ(forwarded.exit_code, 0) << forwarded.out << forwarded.err;
  EXPECT_EQ(TicsTo(hub, "2:250/7").size(), 1u) << hub.Log();
}

// Without [autocreate], or from a node it does not name, or with a name
// that is no area name: "Area Not Found" and HOLD, as ever.
struct AutocreateCase {
  const char* name;
  const char* settings;
  const char* area;
  const char* from;
  const char* pw;
  bool created;
};

class Autocreate : public testing::TestWithParam<AutocreateCase> {};

TEST_P(Autocreate, OnlyANamedNodeWithItsPasswordCreatesASafeName) {
  const AutocreateCase& c = GetParam();
  SysopNode node;
  node.Import();
  node.WriteSettings(c.settings);
  node.Tic(
      "A.TIC",
      {std::string("Area ") + c.area, "File NEW.ZIP", "Desc New", std::string("From ") + c.from,
       std::string("Origin ") + c.from, std::string("Pw ") + c.pw},
      "NEW.ZIP");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(Has(node.Log(), "Area Created    : "), c.created) << node.Log();
  EXPECT_EQ(HostFileExists(node.Sub("pass/NEW.ZIP")), c.created) << node.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Autocreate,
    testing::Values(AutocreateCase{"NamedNode", "[autocreate]\nnodes = [\"2:250/100\"]\n",
                                   "NEWECHO", "2:250/100", "UPLINK", true},
                    AutocreateCase{"NoSetting", "", "NEWECHO", "2:250/100", "UPLINK", false},
                    AutocreateCase{"OtherNode", "[autocreate]\nnodes = [\"2:250/100\"]\n",
                                   "NEWECHO", "2:250/7", "DOWN7", false},
                    AutocreateCase{"WrongPassword", "[autocreate]\nnodes = [\"2:250/100\"]\n",
                                   "NEWECHO", "2:250/100", "WRONG", false},
                    AutocreateCase{"PathInName", "[autocreate]\nnodes = [\"2:250/100\"]\n",
                                   "../ETC", "2:250/100", "UPLINK", false},
                    AutocreateCase{"Wildcard", "[autocreate]\nnodes = [\"2:250/100\"]\n", "NEW*",
                                   "2:250/100", "UPLINK", false}),
    [](const testing::TestParamInfo<AutocreateCase>& i) { return std::string(i.param.name); });

// The robot table: each name, a bare tag, masks, several tags, each new
// command. The hub has FDNTEST and PASSTHRU (downlinks 2:250/7 and /8) and
// FDNNEWS (listable, nobody linked); 2:250/9 asks.
struct RobotCase {
  const char* name;
  const char* to;
  std::vector<std::string> body;
  std::vector<std::string> reply_has;  // lines of the reply, each in it
  std::vector<std::string> log_has;
};

class RobotTable : public testing::TestWithParam<RobotCase> {};

void MakeTableNode(SysopNode& node) {
  node.areas +=
      "\n[[areas]]\nname = \"FDNNEWS\"\nbbs_area = 0\ndownlinks = [\"2:250/8\"]\n"
      "use_aka = \"2:250/1\"\nallow_list = true\n\n"
      "[[areas]]\nname = \"FDNTOOLS\"\nbbs_area = 0\ndownlinks = []\n"
      "use_aka = \"2:250/1\"\nallow_list = true\n";
  node.nodes +=
      "\n[[nodes]]\naddress = \"2:250/9\"\npassword = \"NINE\"\n"
      "\n[[uplinks]]\naddress = \"2:250/100\"\npassword = \"UPLINK\"\n"
      "area_list = \"UPLINK.NA\"\n";
  node.Import();
  WriteFileBytes(node.Sub("UPLINK.NA"), "UPONE    One\r\nUPTWO    Two\r\n");
  node.WriteSettings(kModernRobot);
}

TEST_P(RobotTable, AnswersAsTodaysRobotsDo) {
  const RobotCase& c = GetParam();
  SysopNode node;
  MakeTableNode(node);
  PutRequest(node, 1, "2:250/8", "2:250/1", c.to, "DOWN8", c.body);
  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string reply = OnlyMessageTo(node, "Sysop").text;
  for (const std::string& line : c.reply_has)
    EXPECT_TRUE(Has(reply, "\r" + line + "\r")) << line << "\n" << reply;
  for (const std::string& line : c.log_has)
    EXPECT_TRUE(Has(node.Log(), line)) << line << node.Log();
  EXPECT_TRUE(NetmailOf(node).size() == 1) << "the request is answered and gone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RobotTable,
    testing::Values(
        RobotCase{"FileFix", "FileFix", {"+FDNTOOLS"}, {Dots("FDNTOOLS") + "Area Added!"}, {}},
        RobotCase{"FileMgr", "filemgr", {"+FDNTOOLS"}, {Dots("FDNTOOLS") + "Area Added!"}, {}},
        RobotCase{"Raid", "RAID", {"+FDNTOOLS"}, {Dots("FDNTOOLS") + "Area Added!"}, {}},
        RobotCase{"Ferro", "Ferro", {"+FDNTOOLS"}, {Dots("FDNTOOLS") + "Area Added!"}, {}},
        RobotCase{"BareTagAndGreetingLines",
                  "AllFix",
                  {"", "FDNTOOLS", "--- GoldED+", " * Origin: a board (2:250/8)", "HELLO"},
                  {Dots("FDNTOOLS") + "Area Added!"},
                  {"Connected       : FDNTOOLS - 2:250/8, by netmail request"}},
        RobotCase{"Mask",
                  "FileFix",
                  {"+FDN*"},
                  {Dots("FDNTOOLS") + "Area Added!", Dots("FDNNEWS") + "Area Already Connected!"},
                  {}},
        RobotCase{"NoMatch", "FileFix", {"+ZZZ*"}, {Dots("ZZZ*") + "No Area Matches!"}, {}},
        RobotCase{"SeveralTags",
                  "FileFix",
                  {"+FDNTOOLS -FDNNEWS PASSTHRU"},
                  {Dots("FDNTOOLS") + "Area Added!", Dots("FDNNEWS") + "Area Disconnected.",
                   Dots("PASSTHRU") + "Area Already Connected!"},
                  {}},
        RobotCase{"RemoveByMask",
                  "FileFix",
                  {"-FDN*"},
                  {Dots("FDNTEST") + "Area Disconnected.", Dots("FDNNEWS") + "Area Disconnected."},
                  {}},
        RobotCase{"MinusAll",
                  "FileFix",
                  {"%-ALL"},
                  {Dots("FDNTEST") + "Area Disconnected.", Dots("PASSTHRU") + "Area Disconnected.",
                   Dots("FDNNEWS") + "Area Disconnected."},
                  {"Disconnected    : PASSTHRU - 2:250/8, by netmail request"}},
        RobotCase{"Unlinked", "FileFix", {"%UNLINKED"}, {"Unlinked Compliance", "   FDNTOOLS"}, {}},
        RobotCase{"Avail", "FileFix", {"%avail"}, {"From 2:250/100:", "   UPONE", "   UPTWO"}, {}},
        RobotCase{"Pause",
                  "FileFix",
                  {"%PAUSE"},
                  {"Your areas are paused: nothing is sent until %RESUME."},
                  {"Paused          : 2:250/8, by netmail request"}},
        RobotCase{"UnknownCommand", "FileFix", {"%FROB"}, {Dots("%FROB") + "Unknown Command!"}, {}},
        RobotCase{"Help",
                  "FileFix",
                  {"%HELP"},
                  {"Request must be made to FERRO or ALLFIX. Please supply your password",
                   "This robot also answers to: FERRO, ALLFIX, FileFix, FileMgr, Raid.",
                   "%RESEND <file> <area>  Have a file of an Echo sent again"},
                  {}}),
    [](const testing::TestParamInfo<RobotCase>& i) { return std::string(i.param.name); });

TEST(FilefixRobot, APausedDownlinkReceivesNothingUntilItResumes) {
  SysopNode node;
  MakeTableNode(node);
  PutRequest(node, 1, "2:250/8", "2:250/1", "FileFix", "DOWN8", {"%PAUSE"});
  ASSERT_EQ(node.Run({"ALLFIX", "MGR"}).exit_code, 0);
  const std::vector<std::string> tic = {"Area PASSTHRU",  "File ONE.ZIP",     "Desc One",
                                        "From 2:250/100", "Origin 2:250/100", "Pw UPLINK"};
  node.Tic("A.TIC", tic, "ONE.ZIP");
  ASSERT_EQ(node.Run().exit_code, 0) << node.Log();
  EXPECT_EQ(TicsTo(node, "2:250/8").size(), 0u) << node.Log();
  EXPECT_EQ(TicsTo(node, "2:250/7").size(), 1u) << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Paused          : 2:250/8 - sent nothing")) << node.Log();

  PutRequest(node, 30, "2:250/8", "2:250/1", "FileFix", "DOWN8", {"%RESUME"});
  ASSERT_EQ(node.Run({"ALLFIX", "MGR"}).exit_code, 0);
  EXPECT_TRUE(Has(node.Log(), "Resumed         : 2:250/8, by netmail request")) << node.Log();
  std::vector<std::string> second = tic;
  second[1] = "File TWO.ZIP";
  node.Tic("B.TIC", second, "TWO.ZIP");
  ASSERT_EQ(node.Run().exit_code, 0) << node.Log();
  EXPECT_EQ(TicsTo(node, "2:250/8").size(), 1u) << node.Log();
}

// Without the settings the classic robot answers: no FileFix, a bare tag
// ignored, the classic "Forwarded" reply with nothing sent.
TEST(FilefixRobot, WithoutSettingsTheClassicRobotAnswers) {
  SysopNode node;
  MakeTableNode(node);
  std::filesystem::remove(node.Sub("ferro.toml"));
  PutRequest(node, 1, "2:250/8", "2:250/1", "FileFix", "DOWN8", {"+FDNTOOLS"});
  PutRequest(node, 2, "2:250/8", "2:250/1", "ALLFIX", "DOWN8", {"FDNTOOLS", "+UPONE"});
  ASSERT_EQ(node.Run({"ALLFIX", "MGR"}).exit_code, 0);
  const std::string reply = OnlyMessageTo(node, "Sysop").text;
  EXPECT_TRUE(Has(reply, Dots("UPONE") + "Area Forwarded to Uplink")) << reply;
  EXPECT_FALSE(Has(reply, "FDNTOOLS")) << reply;
  EXPECT_EQ(UpperCase(OnlyMessageTo(node, "FileFix").subject), "DOWN8")
      << "the request to FileFix stays unanswered";
}

}  // namespace

namespace {

// "%RESEND FILE AREA": a file of an area the requester is linked to goes
// to it again, with a TIC whose description is the file's listing entry;
// what it may not have is refused by name, and nothing is sent for it.
TEST(FilefixRobot, AResendSendsTheFileOfALinkedAreaAndRefusesTheRest) {
  SysopNode node;
  MakeTableNode(node);
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string(kModernRobot) + "[outbound]\nmode = \"bso\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  WriteFileBytes(node.Sub("pass/OLD.ZIP"), "an old file");
  WriteFileBytes(node.Sub("pass/FILES.LST"), "OLD.ZIP           11  03-01-26 The old release\r\n");
  PutRequest(node, 1, "2:250/8", "2:250/1", "FileFix", "DOWN8",
             {"%RESEND OLD.ZIP PASSTHRU", "%RESEND OLD.ZIP FDNTOOLS", "%RESEND GONE.ZIP PASSTHRU",
              "%RESEND ../OLD.ZIP PASSTHRU", "%RESEND OLD.ZIP"});
  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string reply = OnlyMessageTo(node, "Sysop").text;
  for (const std::string& line :
       {Dots("OLD.ZIP") + "File Resent", Dots("FDNTOOLS") + "Not Linked to Area!",
        Dots("GONE.ZIP") + "File Not Found in Area!", Dots("../OLD.ZIP") + "Not a File Name!",
        Dots("%RESEND") + "Usage: %RESEND FILE AREA"})
    EXPECT_TRUE(Has(reply, "\r" + line + "\r")) << line << "\n" << reply;
  EXPECT_TRUE(Has(node.Log(), "Resent          : OLD.ZIP of PASSTHRU to 2:250/8")) << node.Log();
  // One file line and one TIC line in 2:250/8's flow file, the TIC deleted once sent.
  const std::string flow = ReadFileBytes(node.Sub("binkd/outbound/00fa0008.flo"));
  EXPECT_TRUE(Has(flow, node.Sub("pass/OLD.ZIP") + "\n")) << flow;
  EXPECT_TRUE(Has(flow, "^")) << flow;
  std::vector<std::string> tics;
  for (const std::string& f : ListDir(node.Sub("out")))
    if (f.size() > 4 && f.substr(f.size() - 4) == ".TIC") tics.push_back(f);
  ASSERT_EQ(tics.size(), 1u);
  const std::string tic = ReadFileBytes(node.Sub("out/" + tics[0]));
  EXPECT_TRUE(Has(tic, "Area PASSTHRU\r\n")) << tic;
  EXPECT_TRUE(Has(tic, "File OLD.ZIP\r\n")) << tic;
  EXPECT_TRUE(Has(tic, "Desc The old release\r\n")) << tic;
  EXPECT_TRUE(Has(tic, "To 2:250/8\r\n")) << tic;
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{});
}

}  // namespace
