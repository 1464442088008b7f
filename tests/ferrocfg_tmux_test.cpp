// The real ferrocfg in a real terminal: tmux runs it in a detached 80 x 25
// window, send-keys types, capture-pane reads the screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "config/list_records.h"
#include "config/system_config.h"
#include "tests/support/bbs_tree.h"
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
  std::string Screen() { return Output(Tmux::Command(socket_, "capture-pane -p -t cfg")); }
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
  EXPECT_EQ(bytes.substr(274, 17), "\x10" "C:\\FIDO\\NETMAIL\\");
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
  EXPECT_NE(screen.find("input/output error 100 (Disk Read Error) on TICBBS.DAT"), std::string::npos)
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
  SystemConfig c = DecodeSystemConfig(reinterpret_cast<const uint8_t*>(cfg_bytes.data()), cfg_bytes.size());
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
  EXPECT_NE(ReadFileBytes(dir.Sub("FERRO.LOG")).find("Processing Area : FDNUTIL"), std::string::npos);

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
  for (const char* f : files) EXPECT_EQ(ReadFileBytes(moved.Sub(f)), ReadFileBytes(dir.Sub(f))) << f;

  RunResult plain = RunProgramIn(dir.path(), ferrocfg, {"export"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("SECRET"), std::string::npos);
  WriteFileBytes(moved.Sub("plain.toml"), plain.out);
  ASSERT_EQ(RunProgramIn(moved.path(), ferrocfg, {"import", "plain.toml"}).exit_code, 0);
  for (const char* f : files) EXPECT_EQ(ReadFileBytes(moved.Sub(f)), ReadFileBytes(dir.Sub(f))) << f;
}

// The editor as a new user meets it.

TEST_F(FerrocfgInTmux, ASettingsPathTakesWhatTheRecordHoldsAndShowsTheCount) {
  Tmux t(dir.path());
  ASSERT_TRUE(t.WaitFor("Reads Documentation"));
  t.Keys({"Right", "Enter"});
  ASSERT_TRUE(t.WaitFor("BBS Options"));
  t.Keys({"Down", "Down", "Down", "Down", "Enter"});  // NetMail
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
      reinterpret_cast<const uint8_t*>(ReadFileBytes(dir.Sub("TICBBS.DAT")).data()), kSystemConfigSize);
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
  EXPECT_EQ(FormatAddress(DecodeNodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), 120).Address),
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
      {{"Right", "Right", "Enter"}, "Area Editor", "fdnutil", "   FDNUTIL", "TICAREAS.DAT",
       std::string("\x07" "FDNUTIL")},
      {{"Left", "Enter"}, "Node Editor", "2:250/7", "   2:250/7", "TICPASS.DAT",
       std::string("\x02\0\xFA\0\x07\0\0\0", 8)},
      {{"Left", "Down", "Enter"}, "Uplink Editor", "1:1/1", "   1:1/1", "TICLINK.DAT",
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

}  // namespace
