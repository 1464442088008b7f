// The real ferrocfg in a real terminal: tmux runs it in a detached 80 x 25
// (or 80 x 24) window, send-keys types, capture-pane reads the screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/list_records.h"
#include "config/system_config.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/sysop_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One tmux server of our own (its own socket) running ferrocfg in `dir`.
class Tmux {
 public:
  Tmux(const std::string& dir, int cols = 80, int rows = 25) {
    static int counter = 0;
    socket_ = "ferrocfg-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::string program = std::string(FERRO_BIN_DIR) + "/ferrocfg";
    std::string inner = "cd " + Quoted(dir) + " && LC_ALL=C.UTF-8 " + Quoted(program) +
                        "; echo \"EXIT:$?\"; sleep 120";
    Run("new-session -d -s cfg -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
        Quoted("sh -c " + Quoted(inner)));
  }
  ~Tmux() { Run("kill-server"); }

  // Named keys as tmux knows them: Enter, Escape, Down, Right, F10, M-d ...
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      Run("send-keys -t cfg " + k);
      // Esc followed at once by a letter would read as Alt+letter.
      if (k == "Escape") std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
  }
  void Type(const std::string& text) { Run("send-keys -t cfg -l " + Quoted(text)); }
  // One named key `times` times.
  void Repeat(const std::string& key, int times) {
    Run("send-keys -t cfg -N " + std::to_string(times) + " " + key);
  }
  std::string Screen() { return Output(Tmux::Command(socket_, "capture-pane -p -t cfg")); }
  // The screen's lines, from 1 (trailing blanks dropped).
  std::vector<std::string> Lines() {
    std::vector<std::string> lines = {""};
    std::string screen = Screen();
    size_t start = 0;
    for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(screen.substr(start, end - start));
    return lines;
  }
  // Waits until the screen shows the text (the program draws as it likes).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitUntilGone(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  static std::string Command(const std::string& socket, const std::string& args) {
    return "tmux -L " + socket + " -f /dev/null " + args + " 2>/dev/null";
  }
  void Run(const std::string& args) {
    if (std::system(Command(socket_, args).c_str()) != 0) {
    }
  }
  std::string socket_;
};

class FerrocfgInTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  TempDir dir;
};

TEST_F(FerrocfgInTmux, StartsWithTheFileMenuOpenAndEscOnTheBarLeaves) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_NE(screen.find("  File    System    Areas    Nodes"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Ferro Configuration"), std::string::npos);
  EXPECT_NE(screen.find("Memory Free : "), std::string::npos);
  EXPECT_NE(screen.find("\u2591"), std::string::npos);  // the shade, as Unicode
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("File Menu"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  EXPECT_NE(t.Screen().find("Exit from Ferro's Configuration"), std::string::npos);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST_F(FerrocfgInTmux, AFormIsSavedWhenItIsLeft) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("BBS Options"));
  t.Keys({"Down", "Down", "Down", "Down", "Enter"});
  t.Type("c:\\fido\\netmail");
  t.Keys({"Enter", "Escape"});
  ASSERT_TRUE(t.WaitFor("Ferro Configuration"));
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  std::string bytes = ReadFileBytes(dir.Sub("TICBBS.DAT"));
  ASSERT_EQ(bytes.size(), 849u);
  EXPECT_EQ(bytes.substr(274, 17),
            "\x10"
            "C:\\FIDO\\NETMAIL\\");
}

TEST_F(FerrocfgInTmux, ASmallTerminalGetsAClearMessage) {
  Tmux t(dir.path(), 60, 20);
  ASSERT_TRUE(t.WaitFor("EXIT:1")) << t.Screen();
  EXPECT_NE(t.Screen().find("at least 80 x 24"), std::string::npos) << t.Screen();
}

// ferrocfg reads the host settings file as ferro does, for the drives that
// lead to the TriBBS areas; a bad one ends it before the screen starts.
TEST_F(FerrocfgInTmux, ABadHostSettingsFileEndsWithOneLineBeforeTheScreen) {
  WriteFileBytes(dir.Sub("ferro.toml"), "[drives]\nC = 7\n");
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("EXIT:1")) << t.Screen();
  EXPECT_NE(t.Screen().find("ferro.toml:2:1: drives.C: must be a string"), std::string::npos)
      << t.Screen();
}

TEST_F(FerrocfgInTmux, AShortSettingsFileEndsWithOneLineNamingIt) {
  WriteFileBytes(dir.Sub("TICBBS.DAT"), std::string(100, 'x'));
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("EXIT:100")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_NE(screen.find("input/output error 100 (Disk Read Error) on TICBBS.DAT"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("\u2591"), std::string::npos) << "the full screen is gone";
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICBBS.DAT")), std::string(100, 'x'));
}

TEST_F(FerrocfgInTmux, KeysPastedFasterThanTheScreenDrawsWriteNothingUnsaved) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  std::string noise;
  for (int i = 0; i < 40; ++i) noise += "qwertyuiop[]1234567890 zxcvbnm,./";
  t.Type(noise);
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("File Menu")) << t.Screen();
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST_F(FerrocfgInTmux, AltDInTheNodeListDeletesTheOnlyNodeAndItsFile) {
  NodeRecord node;
  node.Address = ParseAddress("2:250/7");
  WriteFileBytes(dir.Sub("TICPASS.DAT"), AsBytes(EncodeNodeRecord(node)));
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Left", "Enter"});
  ASSERT_TRUE(t.WaitFor("   2:250/7")) << t.Screen();
  t.Keys({"M-d"});
  ASSERT_TRUE(t.WaitUntilGone("2:250/7")) << t.Screen();
  EXPECT_NE(t.Screen().find("   Add New Node"), std::string::npos);
  t.Keys({"F10"});
  ASSERT_TRUE(t.WaitFor("Edit Downlinks & Uplinks Settings"));
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  EXPECT_FALSE(HostFileExists(dir.Sub("TICPASS.DAT")));
  EXPECT_FALSE(HostFileExists(dir.Sub("TICPASS.$$$")));
}

// A node set up from nothing with ferrocfg alone (settings, address, one
// area, one node) takes in a TIC with ferro.
TEST_F(FerrocfgInTmux, ANodeConfiguredFromScratchIsProcessedByFerro) {
  BbsTree bbs(dir.Sub("TRIBBS"));
  BbsFileArea util = bbs.AddArea("Utilities", "UTIL", false);
  bbs.Write();
  MakeDirs(dir.Sub("IN"));
  MakeDirs(dir.Sub("OUT"));
  MakeDirs(dir.Sub("PASS"));

  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  // System > BBS Options
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("Name of Your BBS"));
  t.Keys({"Enter"});
  t.Type("Iron Board");
  t.Keys({"Enter", "Down", "Down", "Down", "Enter"});
  t.Type(bbs.node_directory());
  t.Keys({"Enter", "Down", "Down", "Enter"});
  t.Type("in");
  t.Keys({"Enter", "Down", "Enter"});
  t.Type("out");
  t.Keys({"Enter", "Down", "Down", "Down", "Down", "Enter"});
  t.Type("ferro.log");
  t.Keys({"Enter", "Down", "Enter"});
  t.Type("pass");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Path of Pass Through Files"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("Ferro Configuration"));
  // System > AKAs
  t.Keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(t.WaitFor("Main AKA"));
  t.Keys({"Enter"});
  t.Type("2:250/100");
  t.Keys({"Enter", "Escape"});
  ASSERT_TRUE(t.WaitFor("Ferro Configuration"));
  // Areas > Edit Areas: a new area in BBS file area 1, with the main AKA
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("Add New Area"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Area Editor"));
  t.Keys({"Enter"});
  t.Type("fdnutil");
  t.Keys({"Enter", "Down", "Enter"});
  ASSERT_TRUE(t.WaitFor("1  Utilities")) << t.Screen();
  t.Keys({"Down", "Enter"});
  ASSERT_TRUE(t.WaitFor("Utilities")) << t.Screen();
  t.Keys({"Down", "Enter"});
  ASSERT_TRUE(t.WaitFor("AKAs availible"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("2:250/100"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("   FDNUTIL")) << t.Screen();
  t.Keys({"Escape"});
  // Nodes > Node Editor: one node with its password
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("Add New Node"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Node Editor"));
  t.Keys({"Enter"});
  t.Type("2:250/200");
  t.Keys({"Enter", "Down", "Enter"});
  t.Type("SECRET");
  t.Keys({"Enter", "Escape"});
  ASSERT_TRUE(t.WaitFor("   2:250/200")) << t.Screen();
  t.Keys({"F10"});
  ASSERT_TRUE(t.WaitFor("Edit Downlinks & Uplinks Settings"));
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();

  // What ferrocfg wrote.
  std::string cfg_bytes = ReadFileBytes(dir.Sub("TICBBS.DAT"));
  SystemConfig c =
      DecodeSystemConfig(reinterpret_cast<const uint8_t*>(cfg_bytes.data()), cfg_bytes.size());
  EXPECT_EQ(c.BbsName, "Iron Board");
  EXPECT_EQ(c.InboundPath, "IN\\");
  EXPECT_EQ(c.LogFile, "FERRO.LOG");
  EXPECT_EQ(FormatAddress(c.MainAka), "2:250/100");
  ASSERT_EQ(ReadFileBytes(dir.Sub("TICAREAS.DAT")).size(), 321u);
  ASSERT_EQ(ReadFileBytes(dir.Sub("TICPASS.DAT")).size(), 120u);

  // A file arrives for the area; ferro takes it in.
  WriteFileBytes(dir.Sub("IN/TOOL.ZIP"), "tool bytes");
  WriteFileBytes(dir.Sub("IN/T1.TIC"),
                 "Area FDNUTIL\r\nFile TOOL.ZIP\r\nDesc A useful tool\r\nFrom 2:250/200\r\n"
                 "Origin 2:250/200\r\nPw SECRET\r\n");
  RunResult r = RunProgramIn(dir.path(), FerroBinary(), {}, {"LC_ALL=C"}, "2026-03-07 14:05:09");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFileBytes(util.file_path + "/TOOL.ZIP"), "tool bytes") << r.out;
  EXPECT_FALSE(HostFileExists(dir.Sub("IN/T1.TIC")));
  EXPECT_NE(ReadFileBytes(util.listing_file).find("TOOL.ZIP"), std::string::npos);
  EXPECT_NE(ReadFileBytes(dir.Sub("FERRO.LOG")).find("Processing Area : FDNUTIL"),
            std::string::npos);

  // The files ferrocfg wrote, exported and imported into a new directory,
  // come back byte for byte; an export without passwords imported over
  // them keeps the password the node file holds.
  const std::string ferrocfg = std::string(FERRO_BIN_DIR) + "/ferrocfg";
  RunResult full = RunProgramIn(dir.path(), ferrocfg, {"export", "--with-passwords"});
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_NE(full.out.find("password = \"SECRET\""), std::string::npos) << full.out;
  TempDir moved;
  WriteFileBytes(moved.Sub("node.toml"), full.out);
  RunResult in = RunProgramIn(moved.path(), ferrocfg, {"import", "node.toml"});
  ASSERT_EQ(in.exit_code, 0) << in.err;
  const char* files[] = {"TICBBS.DAT", "TICAREAS.DAT", "TICPASS.DAT"};
  for (const char* f : files)
    EXPECT_EQ(ReadFileBytes(moved.Sub(f)), ReadFileBytes(dir.Sub(f))) << f;

  RunResult plain = RunProgramIn(dir.path(), ferrocfg, {"export"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("SECRET"), std::string::npos);
  WriteFileBytes(moved.Sub("plain.toml"), plain.out);
  ASSERT_EQ(RunProgramIn(moved.path(), ferrocfg, {"import", "plain.toml"}).exit_code, 0);
  for (const char* f : files)
    EXPECT_EQ(ReadFileBytes(moved.Sub(f)), ReadFileBytes(dir.Sub(f))) << f;
}

// The editor as a new user meets it.

TEST_F(FerrocfgInTmux, ASettingsPathTakesWhatTheRecordHoldsAndShowsTheCount) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("BBS Options"));
  t.Keys({"Down", "Down", "Down", "Down", "Enter"});        // NetMail
  std::string path = "c:\\" + std::string(56, 'n') + "\\";  // 60 characters
  t.Type(path.substr(0, 40));
  ASSERT_TRUE(t.WaitFor("40/60 characters")) << t.Screen();
  t.Type(path.substr(40) + "xyz");  // three more than the record holds
  ASSERT_TRUE(t.WaitFor("Full: 60/60 characters")) << t.Screen();
  t.Keys({"Enter", "Escape"});
  ASSERT_TRUE(t.WaitFor("Ferro Configuration"));
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  SystemConfig c = DecodeSystemConfig(
      reinterpret_cast<const uint8_t*>(ReadFileBytes(dir.Sub("TICBBS.DAT")).data()),
      kSystemConfigSize);
  EXPECT_EQ(c.NetmailPath, "C:\\" + std::string(56, 'N') + "\\");
}

TEST_F(FerrocfgInTmux, AnAddressThatDoesNotReadIsRefusedAndTheDomainFormIsTaken) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Left", "Enter"});
  ASSERT_TRUE(t.WaitFor("Add New Node"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Node Editor"));
  t.Keys({"Enter"});
  t.Type("2:5020");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("2:5020 is not an address")) << t.Screen();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitUntilGone("is not an address")) << t.Screen();
  t.Keys({"Enter"});
  t.Type("2:5020/9999@fidonet");
  t.Keys({"Enter", "Escape"});
  ASSERT_TRUE(t.WaitFor("   2:5020/9999 ")) << t.Screen();
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor("Edit Downlinks & Uplinks Settings"));
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  std::string bytes = ReadFileBytes(dir.Sub("TICPASS.DAT"));
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(
      FormatAddress(DecodeNodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), 120).Address),
      "2:5020/9999");
}

// F10 under the area, node and uplink forms saves and leaves, as the hint
// there says.
TEST_F(FerrocfgInTmux, F10SavesAndLeavesTheFormsOpenedFromAList) {
  struct Case {
    std::vector<std::string> to_list;
    std::string form, typed, listed, file, start;
  };
  const Case cases[] = {
      {{"Right", "Right", "Enter"},
       "Area Editor",
       "fdnutil",
       "   FDNUTIL",
       "TICAREAS.DAT",
       std::string("\x07"
                   "FDNUTIL")},
      {{"Left", "Enter"},
       "Node Editor",
       "2:250/7",
       "   2:250/7",
       "TICPASS.DAT",
       std::string("\x02\0\xFA\0\x07\0\0\0", 8)},
      {{"Left", "Down", "Enter"},
       "Uplink Editor",
       "1:1/1",
       "   1:1/1",
       "TICLINK.DAT",
       std::string("\x01\0\x01\0\x01\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    TempDir here;
    Tmux t(here.path());
    ASSERT_TRUE(t.WaitFor("Reads Documentation"));
    t.Keys(c.to_list);
    ASSERT_TRUE(t.WaitFor("   Add New ")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor(c.form)) << t.Screen();
    t.Keys({"Enter"});
    t.Type(c.typed);
    t.Keys({"Enter", "F10"});
    ASSERT_TRUE(t.WaitFor(c.listed)) << c.form << "\n" << t.Screen();
    t.Keys({"F10"});
    ASSERT_TRUE(t.WaitUntilGone(c.listed)) << t.Screen();
    t.Keys({"Escape", "Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
    EXPECT_EQ(ReadFileBytes(here.Sub(c.file)).substr(0, c.start.size()), c.start) << c.form;
  }
}

// Each form's frame covers its value fields: between a label and its value
// there is no border and nothing of the desktop.
TEST_F(FerrocfgInTmux, AFormsFrameCoversItsValues) {
  struct Case {
    std::vector<std::string> keys;
    std::string label, value;
  };
  const std::string shade = "\u2591";
  const Case cases[] = {
      {{"Right", "Down", "Enter"}, " Default Kill ", "No"},
      {{"Right", "Enter"}, " Magic File ", shade},
      {{"Right", "Down", "Down", "Enter"}, " Main AKA ", shade},
      {{"Right", "Right", "Enter", "Enter"}, " Over Write ", "No"},
      {{"Left", "Enter", "Enter"}, " Local Flag? ", "No"},
  };
  for (const Case& c : cases) {
    Tmux t(dir.path());
    ASSERT_TRUE(t.WaitFor("Reads Documentation"));
    t.Keys(c.keys);
    ASSERT_TRUE(t.WaitFor(c.label)) << t.Screen();
    std::string screen = t.Screen();
    size_t label = screen.find(c.label);
    size_t end = screen.find('\n', label);
    std::string after = screen.substr(label + c.label.size(), end - label - c.label.size());
    size_t first = after.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos) << screen;
    EXPECT_EQ(after.compare(first, c.value.size(), c.value), 0) << c.label << "\n" << screen;
  }
}

// The usual terminal has 24 rows: there ferrocfg leaves out the desktop's
// frame line and shows the help line and the hints on row 24; at 25 rows
// the screen is the classic one. Each editor is opened, changed, left
// (which saves), opened again to show what it saved, and its file read.
class FerrocfgAtSize : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

struct EditorTrip {
  const char* name;                 // the title of its window
  std::vector<std::string> open;    // from the start, the File pull-down open
  std::string first_help;           // the bottom line when it opens
  std::vector<std::string> change;  // in the editor, before the text is typed
  std::string text;                 // typed, then Enter and Esc leave
  std::vector<std::string> reopen;  // back on the menu, to the same editor
  std::string label;                // the line that shows the text then
  std::vector<std::string> leave;   // from the reopened editor to the menu
  std::string file;
  std::function<std::string(const uint8_t* bytes, size_t size)> read;  // what the file holds
  std::string saved;
};

TEST_P(FerrocfgAtSize, EveryEditorIsShownWholeAndSavesWhatItShows) {
  const int rows = GetParam();
  const EditorTrip trips[] = {
      {"BBS Options",
       {"Right", "Enter"},
       "Name of Your BBS",
       {"Enter"},
       "Iron Board",
       {"Enter"},
       " BBS Name ",
       {"Escape"},
       "TICBBS.DAT",
       [](const uint8_t* b, size_t n) { return DecodeSystemConfig(b, n).BbsName; },
       "Iron Board"},
      {"Options",
       {"Right", "Down", "Enter"},
       "Put Ferro into Hub Mode",
       {"Enter", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"},
       "42",
       {"Enter"},
       " Message Conference ",
       {"Escape"},
       "TICBBS.DAT",
       [](const uint8_t* b, size_t n) {
         SystemConfig c = DecodeSystemConfig(b, n);
         return std::to_string(c.ReportConference) + (c.HubMode ? " hub" : "");
       },
       "42 hub"},
      // Typed on the field at once: no Enter first.
      {"AKAs",
       {"Right", "Down", "Down", "Enter"},
       "",
       {},
       "2:250/1",
       {"Enter"},
       " Main AKA ",
       {"Escape"},
       "TICBBS.DAT",
       [](const uint8_t* b, size_t n) { return FormatAddress(DecodeSystemConfig(b, n).MainAka); },
       "2:250/1"},
      {"Archivers",
       {"Right", "Down", "Down", "Down", "Enter"},
       "ZIP Compression Command Line",
       {"Enter", "BSpace:20"},
       "zip -9 -j",
       {"Enter"},
       " ZIP Compress ",
       {"Escape"},
       "TICCOMP.DAT",
       [](const uint8_t* b, size_t n) { return DecodeArchiverCommands(b, n).lines[0]; },
       "zip -9 -j"},
      {"Area Editor",
       {"Right", "Right", "Enter", "Enter"},
       "Name of Area",
       {"Enter"},
       "fdnutil",
       {"Enter"},
       " Area Name ",
       {"Escape", "F10"},
       "TICAREAS.DAT",
       [](const uint8_t* b, size_t n) { return DecodeAreaRecord(b, n).AreaName; },
       "FDNUTIL"},
      {"Node Editor",
       {"Left", "Enter", "Enter"},
       "Address of Node",
       {"Enter"},
       "2:250/7",
       {"Enter"},
       " Address Name ",
       {"F10", "F10"},
       "TICPASS.DAT",
       [](const uint8_t* b, size_t n) { return FormatAddress(DecodeNodeRecord(b, n).Address); },
       "2:250/7"},
      {"Uplink Editor",
       {"Left", "Down", "Enter", "Enter"},
       "Address of Node",
       {"Enter"},
       "1:1/1",
       {"Enter"},
       " Address Name ",
       {"F10", "F10"},
       "TICLINK.DAT",
       [](const uint8_t* b, size_t n) { return FormatAddress(DecodeUplinkRecord(b, n).Address); },
       "1:1/1"},
  };
  for (const EditorTrip& trip : trips) {
    SCOPED_TRACE(trip.name);
    TempDir here;
    Tmux t(here.path(), 80, rows);
    ASSERT_TRUE(t.WaitFor("Reads Documentation")) << t.Screen();
    std::vector<std::string> lines = t.Lines();
    ASSERT_EQ(lines.size(), size_t(rows) + 1) << t.Screen();
    EXPECT_EQ(lines[size_t(rows)], "Reads Documentation");  // the help line is the last
    // The frame line of row 24 with its label: left out at 24 rows.
    EXPECT_EQ(t.Screen().find("\u2524   Ferro") != std::string::npos, rows == 25) << t.Screen();
    EXPECT_NE(lines[23].find("\u2591\u2591\u2591"), std::string::npos) << t.Screen();

    t.Keys(trip.open);
    ASSERT_TRUE(t.WaitFor(trip.name)) << t.Screen();
    if (!trip.first_help.empty()) {
      ASSERT_TRUE(t.WaitFor(trip.first_help)) << t.Screen();
      EXPECT_EQ(t.Lines()[size_t(rows)], trip.first_help) << t.Screen();
    }
    for (const std::string& k : trip.change) {
      size_t colon = k.find(':');
      if (colon == std::string::npos)
        t.Keys({k});
      else
        t.Repeat(k.substr(0, colon), std::stoi(k.substr(colon + 1)));
    }
    t.Type(trip.text);
    t.Keys({"Enter", "Escape"});
    ASSERT_TRUE(t.WaitUntilGone(trip.label)) << t.Screen();
    t.Keys(trip.reopen);
    ASSERT_TRUE(t.WaitFor(trip.label)) << t.Screen();
    std::string shown;
    for (const std::string& line : t.Lines())
      if (line.find(trip.label) != std::string::npos) shown = line;
    EXPECT_NE(shown.find(trip.saved.substr(0, trip.saved.find(' '))), std::string::npos)
        << t.Screen();
    t.Keys(trip.leave);
    ASSERT_TRUE(t.WaitFor("Ferro Configuration")) << t.Screen();
    t.Keys({"Escape", "Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
    std::string bytes = ReadFileBytes(here.Sub(trip.file));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(trip.read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), trip.saved);
  }
}

// The hints of a list, and of the forms opened from it, are on the screen
// at both sizes; F1 shows the screen's section of the manual.
TEST_P(FerrocfgAtSize, TheHintsAndTheHelpAreOnTheScreen) {
  const int rows = GetParam();
  TempDir here;
  WriteFileBytes(here.Sub("FERRO.DOC"),
                 ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/configurator/FERRO.DOC"));
  Tmux t(here.path(), 80, rows);
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Left", "Enter"});
  ASSERT_TRUE(t.WaitFor("<ALT-D> Delete Node")) << t.Screen();
  EXPECT_NE(t.Lines()[size_t(rows)].find("<F10> to Finish  <ALT-D> Delete Node"), std::string::npos)
      << t.Screen();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Address of Node")) << t.Screen();
  EXPECT_NE(t.Lines()[23].find("<F10> to Finish"), std::string::npos) << t.Screen();
  t.Keys({"F1"});
  ASSERT_TRUE(t.WaitFor("FERRO.DOC - 4.6 Nodes > Node Editor and Uplink Editor")) << t.Screen();
  std::vector<std::string> lines = t.Lines();
  EXPECT_NE(lines[size_t(rows)].find("\u2514\u2500"), std::string::npos)
      << "the bottom border shows\n"
      << t.Screen();
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitUntilGone("FERRO.DOC -")) << t.Screen();
  t.Keys({"F10", "F10"});
  ASSERT_TRUE(t.WaitFor("Edit Downlinks & Uplinks Settings")) << t.Screen();
  t.Keys({"Escape", "Escape"});
  ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
}

INSTANTIATE_TEST_SUITE_P(Rows, FerrocfgAtSize, testing::Values(24, 25),
                         [](const testing::TestParamInfo<int>& tested) {
                           return "Rows" + std::to_string(tested.param);
                         });

// A sysop types the node's directories as the shell knows them, in lower
// case: they are stored as typed, the form shows them so that a shell can
// `cd` to each, and ferro runs with them; the upper-cased form older
// set-ups hold ran before.
TEST_F(FerrocfgInTmux, LowerCaseHostPathsTypedAtTwentyFourRowsAreKeptAndUsed) {
  SysopNode node;  // its data files hold the upper-cased form
  node.Import();
  const std::vector<std::string> kTic = {"Area FDNTEST",   "File ONE.TXT",     "Desc One",
                                         "From 2:250/100", "Origin 2:250/100", "Pw UPLINK"};
  node.Tic("A.TIC", kTic, "ONE.TXT", "one");
  RunResult before = node.Run();
  ASSERT_EQ(before.exit_code, 0) << before.out << before.err;
  ASSERT_TRUE(HostFileExists(node.util().file_path + "/ONE.TXT")) << before.out;

  struct Directory {
    int item;  // of BBS Options
    std::string label, host;
    std::string SystemConfig::*field;
  };
  const Directory dirs[] = {
      {4, " TriBBS ", node.Sub("tribbs/NODE1"), &SystemConfig::BbsPath},
      {5, " NetMail ", node.Sub("netmail"), &SystemConfig::NetmailPath},
      {6, " INBound ", node.Sub("in"), &SystemConfig::InboundPath},
      {7, " OutBound ", node.Sub("out"), &SystemConfig::OutboundPath},
      {8, " Bad Files ", node.Sub("bad"), &SystemConfig::BadFilesPath},
      {12, " Pass Through ", node.Sub("pass"), &SystemConfig::PassThroughPath},
  };
  {
    Tmux t(node.dir(), 80, 24);
    ASSERT_TRUE(t.WaitFor("Reads Documentation"));
    t.Keys({"Right", "Enter"});
    ASSERT_TRUE(t.WaitFor("Name of Your BBS"));
    int at = 1;
    for (const Directory& d : dirs) {
      for (; at < d.item; ++at) t.Keys({"Down"});
      t.Keys({"Enter"});
      t.Repeat("BSpace", 70);
      t.Type(d.host);
      t.Keys({"Enter"});
    }
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Ferro Configuration"));
    t.Keys({"Enter"});  // BBS Options again: what it shows
    ASSERT_TRUE(t.WaitFor(dirs[5].host + "/")) << t.Screen();
    std::string screen = t.Screen();
    for (const Directory& d : dirs) {
      SCOPED_TRACE(d.label);
      size_t label = screen.find(d.label);
      ASSERT_NE(label, std::string::npos) << screen;
      size_t from = screen.find('/', label);
      size_t to = screen.find_first_of(" \u2502\n", from);
      std::string shown = screen.substr(from, to - from);
      while (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\u2591") == 0)
        shown.resize(shown.size() - 3);
      EXPECT_EQ(shown, d.host + "/");
      EXPECT_EQ(std::system(("cd " + Quoted(shown) + " 2>/dev/null").c_str()), 0) << shown;
    }
    t.Keys({"Escape", "Escape", "Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT:0")) << t.Screen();
  }
  const std::string bytes = ReadFileBytes(node.Sub("TICBBS.DAT"));
  SystemConfig c = DecodeSystemConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (const Directory& d : dirs) EXPECT_EQ(c.*d.field, d.host + "/") << d.label;

  node.Tic("B.TIC",
           {"Area FDNTEST", "File TWO.TXT", "Desc Two", "From 2:250/100", "Origin 2:250/100",
            "Pw UPLINK"},
           "TWO.TXT", "two");
  RunResult after = node.Run();
  ASSERT_EQ(after.exit_code, 0) << after.out << after.err;
  EXPECT_EQ(ReadFileBytes(node.util().file_path + "/TWO.TXT"), "two") << after.out;
  EXPECT_NE(ReadFileBytes(node.util().listing_file).find("TWO.TXT"), std::string::npos);
  EXPECT_TRUE(node.In().empty()) << after.out;
  EXPECT_NE(node.Log().find("Sending File To : 2:250/8"), std::string::npos) << node.Log();
  EXPECT_FALSE(ListDir(node.Sub("netmail")).empty());
}

}  // namespace
