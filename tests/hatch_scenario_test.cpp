// Whole-program runs of hatching (ferro SEND): from the command line, by
// prompts on standard input, and with an "@" destination file.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/fido_address.h"
#include "config/record_bytes.h"
#include "tools/node_kit/temp_node.h"

namespace {

struct Attach {
  std::string subject;
  uint16_t attributes = 0;
  std::vector<std::string> body;
};

// The file-attach messages of the netmail directory, in number order.
std::vector<Attach> Attaches(const std::string& dir) {
  std::vector<std::pair<int, Attach>> found;
  for (const std::string& name : ListDir(dir)) {
    std::string bytes = ReadFileBytes(dir + "/" + name);
    if (bytes.size() < 191) continue;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    Attach a;
    a.subject = record::GetCString(b, 72, 72);
    a.attributes = record::GetU16(b, 186);
    std::string text = bytes.substr(190);
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < text.size()) {
      size_t cr = text.find('\r', start);
      if (cr == std::string::npos) cr = text.size();
      a.body.push_back(text.substr(start, cr - start));
      start = cr + 1;
    }
    found.emplace_back(std::stoi(name), a);
  }
  std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<Attach> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class HatchScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirs(node.Sub("NETMAIL"));
    MakeDirs(node.Sub("OUT"));
    node.config.MainAka = ParseAddress("1:100/1");
    node.config.NetmailPath = node.Sub("NETMAIL") + "\\";
    node.config.OutboundPath = node.Sub("OUT") + "\\";
    node.config.LogFile = "FERRO.LOG";
    NodeRecord n5 = MakeNode("1:100/5", "FIVE");
    n5.KillFileType = 1;
    node.nodes = {n5};
    node.areas = {MakeArea("MYECHO", 1)};
    node.WriteDataFiles();
    WriteFileBytes(node.Sub("NEW.ZIP"), "abc");
  }
  // The TICs of the outbound directory, each as its lines.
  std::vector<std::vector<std::string>> Tics() {
    std::vector<std::vector<std::string>> tics;
    for (const std::string& name : ListDir(node.Sub("OUT")))
      tics.push_back(Lines(ReadFileBytes(node.Sub("OUT/" + name))));
    return tics;
  }
  static std::vector<std::string> SeenBy(const std::vector<std::string>& tic) {
    std::vector<std::string> seen;
    for (const std::string& l : tic)
      if (StartsWith(l, "Seenby  ")) seen.push_back(l.substr(8));
    return seen;
  }
  static std::string Value(const std::vector<std::string>& tic, const std::string& keyword) {
    for (const std::string& l : tic)
      if (StartsWith(l, keyword + " ")) return l.substr(keyword.size() + 1);
    return "<none>";
  }

  TestNode node;
};

TEST_F(HatchScenario, CommandLineWordsHatchToEveryDestination) {
  RunResult r =
      node.Run({"SEND", "/FNEW.ZIP", "-aMyEcho", "/DNewFile", "/S1:100/5", "/s1:100/6.0"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Processing SEND Request at 02:05:09 PM on 03/07/26\n"
                       "File Name : NEW.ZIP\nArea Name  : MyEcho\nDescription: NewFile\n\n"
                       "Taking CRC-32 of NEW.ZIP\n"
                       "Sending File To : 1:100/5\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("Sending File To : 1:100/6\n")) << r.out;
  EXPECT_EQ(r.out.find("\x1b"), std::string::npos);  // no colours into a pipe

  auto tics = Tics();
  ASSERT_EQ(tics.size(), 2u);
  std::vector<std::string> tos;
  for (const auto& tic : tics) {
    EXPECT_EQ(Value(tic, "Area"), "MYECHO");
    EXPECT_EQ(Value(tic, "File"), "NEW.ZIP");
    EXPECT_EQ(Value(tic, "Desc"), "NewFile");
    EXPECT_EQ(Value(tic, "CRC"), "352441C2");
    EXPECT_EQ(Value(tic, "Origin"), "1:100/1");
    EXPECT_EQ(Value(tic, "From"), "1:100/1");
    EXPECT_EQ(SeenBy(tic), (std::vector<std::string>{"1:100/5", "1:100/6.0", "1:100/1"}));
    tos.push_back(Value(tic, "To"));
  }
  std::sort(tos.begin(), tos.end());
  // The To line keeps the destination as typed.
  EXPECT_EQ(tos, (std::vector<std::string>{"1:100/5", "1:100/6.0"}));

  auto attaches = Attaches(node.Sub("NETMAIL"));
  ASSERT_EQ(attaches.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(attaches[i].attributes & 0x0010) << i;
    bool of_tic = i % 2 == 1;
    EXPECT_EQ(attaches[i].subject.ends_with(".TIC"), of_tic) << attaches[i].subject;
    if (!of_tic) {
      EXPECT_TRUE(attaches[i].subject.ends_with("NEW.ZIP")) << attaches[i].subject;
    }
  }
  // Node 5 wants its TICs deleted after sending; node 6 is not in the list.
  EXPECT_EQ(attaches[1].body.back(), "FLAG KFS");
  EXPECT_EQ(std::count(attaches[0].body.begin(), attaches[0].body.end(), "FLAG KFS"), 0);
  EXPECT_EQ(std::count(attaches[3].body.begin(), attaches[3].body.end(), "FLAG KFS"), 0);

  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find("Sending File To : 1:100/6.0\r\n"), std::string::npos) << log;
}

TEST_F(HatchScenario, PromptsReadTheMissingValuesFromStandardInput) {
  RunResult r = node.Run({"SEND"}, "2026-03-07 14:05:09", {},
                         "missing.zip\nnew.zip\nmyecho\nA new file\n1:100/5\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("File     : missing.zip\nFile Not Found\n"
                      "File     : new.zip\n"
                      "Area Name  : myecho\n"
                      "Description: A new file\n\n"
                      "Send To [ 1]  : 1:100/5\n"
                      "Send To [ 2]  : \n"
                      "Taking CRC-32 of NEW.ZIP\n"
                      "Sending File To : 1:100/5\n"))
      << r.out;
  auto tics = Tics();
  ASSERT_EQ(tics.size(), 1u);
  EXPECT_EQ(Value(tics[0], "Area"), "MYECHO");
  EXPECT_EQ(Value(tics[0], "Desc"), "A new file");
  EXPECT_EQ(Value(tics[0], "Pw"), "FIVE");
  EXPECT_EQ(Attaches(node.Sub("NETMAIL")).size(), 2u);
}

TEST_F(HatchScenario, AnEmptyAnswerOrTheEndOfInputHatchesNothing) {
  for (const char* input : {"\n", "", "new.zip\nMYECHO\n\n", "new.zip\nMYECHO\nDesc\n\n"}) {
    RunResult r = node.Run({"SEND"}, "2026-03-07 14:05:09", {}, input);
    EXPECT_EQ(r.exit_code, 0) << input;
    EXPECT_EQ(r.out.find("Sending File To"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(Tics().empty());
  EXPECT_TRUE(Attaches(node.Sub("NETMAIL")).empty());
}

TEST_F(HatchScenario, ThirtyPromptedDestinationsAreAllUsed) {
  std::string input = "new.zip\nMYECHO\nDesc\n";
  for (int i = 1; i <= 31; ++i) input += "1:200/" + std::to_string(i) + "\n";
  RunResult r = node.Run({"SEND"}, "2026-03-07 14:05:09", {}, input);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Send To [30]  : 1:200/30\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Send To [31]"), std::string::npos);
  auto tics = Tics();
  ASSERT_EQ(tics.size(), 30u);
  EXPECT_EQ(SeenBy(tics[0]).size(), 31u);
}

TEST_F(HatchScenario, AnAtFileNamesTheDestinationsUpTo30) {
  std::string list;
  for (int i = 1; i <= 10000; ++i) list += "1:300/" + std::to_string(i) + "\r\n";
  WriteFileBytes(node.Sub("NODES.TXT"), list);
  RunResult r = node.Run({"SEND", "/FNEW.ZIP", "/AMYECHO", "/DDesc", "/S@NODES.TXT"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto tics = Tics();
  ASSERT_EQ(tics.size(), 30u);
  std::vector<std::string> seen = SeenBy(tics[0]);
  ASSERT_EQ(seen.size(), 31u);
  EXPECT_EQ(seen[0], "1:300/1");
  EXPECT_EQ(seen[29], "1:300/30");

  // Answered at the first prompt, too; a list that cannot be opened sends
  // nothing.
  RunResult none = node.Run({"SEND", "/FNEW.ZIP", "/AMYECHO", "/DDesc"}, "2026-03-07 14:06:09", {},
                            "@MISSING.TXT\n");
  ASSERT_EQ(none.exit_code, 0) << none.out;
  EXPECT_EQ(none.out.find("Sending File To"), std::string::npos) << none.out;
  EXPECT_EQ(Tics().size(), 30u);
}

TEST_F(HatchScenario, AFileThatCannotBeReadIsNotHatched) {
  RunResult r = node.Run({"SEND", "/FGONE.ZIP", "/AMYECHO", "/DDesc", "/S1:100/5"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("Taking CRC-32 of GONE.ZIP\nUnable to read GONE.ZIP - nothing hatched\n"))
      << r.out;
  EXPECT_TRUE(Tics().empty());
  EXPECT_TRUE(Attaches(node.Sub("NETMAIL")).empty());
}

}  // namespace

namespace {

TEST_F(HatchScenario, ThePromptColoursAreSetOnlyOnATerminal) {
  // script(1) gives ferro a terminal as its standard output.
  std::string command = "faketime -f '@2026-03-07 14:05:09' '" + FerroBinary() +
                        "' SEND /FNEW.ZIP /AMYECHO /DDesc /S1:100/5";
  RunResult r = RunProgramIn(node.dir(), "script", {"-qec", command, "/dev/null"}, {"LC_ALL=C"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Description: Desc\r\n\x1b[0;37;40m\r\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// [hatch] to_area_downlinks: a SEND that names no destination, on the
// command line or at the prompt, goes to the downlinks of the area's record,
// from the area's address.
TEST_F(HatchScenario, WithTheSettingNoDestinationMeansTheAreasDownlinks) {
  AreaRecord area = MakeArea("MYECHO", 1);
  area.UseAka = ParseAddress("1:100/9");
  area.Downlinks[0] = ParseAddress("1:100/5");
  area.Downlinks[4] = ParseAddress("2:250/7.1");
  node.areas = {area, MakeArea("EMPTY", 0)};
  node.WriteDataFiles();
  struct Case {
    bool on;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> tos;  // of the TICs written
    std::string line;              // in the output
  } cases[] = {
      {true,
       {"/AMYECHO"},
       "",
       {"1:100/5", "2:250/7.1"},
       "Send To [ 1]  : \nTaking CRC-32 of NEW.ZIP\n"
       "Sending File To : 1:100/5\n"},
      {true, {"/AMYECHO"}, "\n", {"1:100/5", "2:250/7.1"}, "Sending File To : 2:250/7.1\n"},
      {true, {"/AMYECHO"}, "1:100/6\n\n", {"1:100/6"}, "Send To [ 2]  : \n"},
      {true, {"/AMYECHO", "/S1:100/6"}, "", {"1:100/6"}, "Sending File To : 1:100/6\n"},
      {true, {"/AOTHER"}, "", {}, "Area Not Found  : OTHER - nothing hatched\n"},
      {true, {"/AEMPTY"}, "", {}, "No Downlinks    : EMPTY - nothing hatched\n"},
      {false, {"/AMYECHO"}, "", {}, "Send To [ 1]  : \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " / " + c.input + (c.on ? " on" : " off"));
    ::system(("rm -f '" + node.Sub("OUT") + "'/* '" + node.Sub("NETMAIL") + "'/*").c_str());
    WriteFileBytes(node.Sub("ferro.toml"), c.on ? "[hatch]\nto_area_downlinks = true\n" : "");
    std::vector<std::string> args = {"SEND", "/FNEW.ZIP", "/DDesc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = node.Run(args, "2026-03-07 14:05:09", {}, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    std::vector<std::string> tos;
    for (const auto& tic : Tics()) {
      tos.push_back(Value(tic, "To"));
      if (c.tos.size() == 2) {  // to the area's downlinks
        EXPECT_EQ(Value(tic, "From"), "1:100/9");
        EXPECT_EQ(SeenBy(tic), (std::vector<std::string>{"1:100/5", "2:250/7.1", "1:100/9"}));
      }
    }
    std::sort(tos.begin(), tos.end());
    EXPECT_EQ(tos, c.tos);
    EXPECT_EQ(Attaches(node.Sub("NETMAIL")).size(), 2 * c.tos.size());
  }
  EXPECT_NE(
      ReadFileBytes(node.Sub("FERRO.LOG")).find("Area Not Found  : OTHER - nothing hatched\r\n"),
      std::string::npos);
}

}  // namespace
