// The ordinary mistakes of a sysop at home, on nodes made with
// `ferrocfg import`: a run in the wrong directory, a node without archiver
// lines, a mistyped word, and the failures whose lines must say which file
// and why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/list_records.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kUploadTic = {
    "Area FDNTEST",     "File UPLOAD.TXT", "Desc An upload",  "From 2:250/100",
    "Origin 2:250/100", "Pw UPLINK",       "Seenby 2:250/100"};

std::string Ferrocfg() { return std::string(FERRO_BIN_DIR) + "/ferrocfg"; }

// ---- a run where there is no node -----------------------------------------

struct NoNodeCase {
  const char* name;
  std::vector<std::string> args;
};

class RunWithoutNode : public testing::TestWithParam<NoNodeCase> {};

TEST_P(RunWithoutNode, EndsWithTheClassicLineAndLeavesTheDirectoryEmpty) {
  TempDir empty;
  RunResult r = RunProgramIn(empty.path(), FerroBinary(), GetParam().args, {"LC_ALL=C"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Unable to open TICBBS.DAT!\n")) << r.out;
  EXPECT_EQ(ListDir(empty.path()), std::vector<std::string>{}) << "no lock, WORK or HOLD";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RunWithoutNode,
    testing::Values(NoNodeCase{"Tics", {}}, NoNodeCase{"AllfixMgr", {"ALLFIX", "MGR"}},
                    NoNodeCase{"Release", {"--release", "all"}},
                    NoNodeCase{"Send", {"SEND", "-FX.ZIP", "-AFDNTEST", "-DX"}}),
    [](const testing::TestParamInfo<NoNodeCase>& tested) {
      return std::string(tested.param.name);
    });

// The shipped cron line, with a data directory that is not there: neither
// command runs, so nothing is made where cron started it (the user's home).
TEST(CronLine, StopsWhenTheDataDirectoryIsWrong) {
  std::ifstream cron(std::string(FERRO_SOURCE_DIR) + "/tools/examples/ferro.cron");
  std::string line, command;
  while (std::getline(cron, line))
    if (!line.empty() && line[0] != '#') command = line;
  ASSERT_FALSE(command.empty());
  // m h dom mon dow user command
  size_t at = 0;
  for (int field = 0; field < 6; ++field) {
    at = command.find_first_not_of(" \t", at);
    at = command.find_first_of(" \t", at);
  }
  command = command.substr(command.find_first_not_of(" \t", at));
  ASSERT_TRUE(Has(command, "/srv/fido/ferro")) << command;
  ASSERT_TRUE(Has(command, "/usr/bin/ferro")) << command;
  TempDir home, bin;
  const std::string missing = home.Sub("no-such-node");
  // A ferro that says where it was started, and is then the real one.
  const std::string ferro = bin.Sub("ferro");
  WriteFileBytes(ferro, "#!/bin/sh\npwd >> '" + bin.Sub("started") + "'\nexec '" + FerroBinary() +
                            "' \"$@\"\n");
  ASSERT_EQ(std::system(("chmod 755 '" + ferro + "'").c_str()), 0);
  for (auto [from, to] :
       {std::pair<std::string, std::string>{"/srv/fido/ferro", missing}, {"/usr/bin/ferro", ferro}})
    for (size_t p = command.find(from); p != std::string::npos;
         p = command.find(from, p + to.size()))
      command.replace(p, from.size(), to);
  RunResult r = RunProgramIn(home.path(), "/bin/sh", {"-c", command}, {"LC_ALL=C"});
  EXPECT_NE(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(HostFileExists(bin.Sub("started"))) << ReadFileBytes(bin.Sub("started"));
  EXPECT_EQ(ListDir(home.path()), std::vector<std::string>{});
}

// ---- archiver lines -------------------------------------------------------

TEST(ArchiverLines, AnImportWithoutThemWritesTheDefaults) {
  SysopNode node;
  node.archivers.clear();
  node.Import();
  EXPECT_EQ(ReadFileBytes(node.Sub("TICCOMP.DAT")),
            AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
}

TEST(ArchiverLines, AnImportWithoutThemKeepsTheLinesANodeHas) {
  SysopNode node;
  node.Import();
  const std::string held = ReadFileBytes(node.Sub("TICCOMP.DAT"));
  ASSERT_NE(held, AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  node.archivers.clear();
  node.Import();
  EXPECT_EQ(ReadFileBytes(node.Sub("TICCOMP.DAT")), held);
}

struct NeedsArchivers {
  const char* name;
  const char* settings;  // lines added to [settings]
  bool convert;          // FDNTEST converts
};

class MissingArchiverFile : public testing::TestWithParam<NeedsArchivers> {};

TEST_P(MissingArchiverFile, EndsTheRunBeforeTheFirstTic) {
  SysopNode node;
  node.settings_lines += GetParam().settings;
  if (GetParam().convert) {
    const std::string area = "bbs_area = 1\n";
    node.areas.replace(node.areas.find(area), area.size(), area + "convert = true\n");
  }
  node.Import();
  std::remove(node.Sub("TICCOMP.DAT").c_str());
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT");
  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "TICCOMP.DAT Does not exist!\n")) << r.out;
  EXPECT_TRUE(Has(node.Log(), "TICCOMP.DAT Does not exist!\r\n")) << node.Log();
  EXPECT_FALSE(Has(r.out, "A.TIC")) << "no TIC is touched: " << r.out;
  EXPECT_EQ(node.In(), (std::vector<std::string>{"A.TIC", "UPLOAD.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Needs, MissingArchiverFile,
    testing::Values(NeedsArchivers{"Scanning", "scan_files = true\nvirus_scanner = \"SCAN\"\n",
                                   false},
                    NeedsArchivers{"AConvertingArea", "convert_to = \"ZIP\"\n", true}),
    [](const testing::TestParamInfo<NeedsArchivers>& tested) {
      return std::string(tested.param.name);
    });

TEST(ArchiverLines, ANodeThatNeitherScansNorConvertsRunsWithoutThem) {
  SysopNode node;
  node.archivers.clear();
  node.Import();
  std::remove(node.Sub("TICCOMP.DAT").c_str());
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT");
  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << r.out;
}

// ---- mistyped words -------------------------------------------------------

class UnknownAllfixVerb : public testing::TestWithParam<const char*> {};

TEST_P(UnknownAllfixVerb, ShowsTheHeaderThenTheUsageAndExits64) {
  SysopNode node;
  node.Import();
  RunResult r = node.Run({"ALLFIX", GetParam()});
  EXPECT_EQ(r.exit_code, 64) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("Processing ALLFIX Commands... \n")) << r.out;
  EXPECT_TRUE(Has(r.err, std::string("unknown ALLFIX command \"") + GetParam() + "\"")) << r.err;
  EXPECT_TRUE(Has(r.err, "Usage: ferro ALLFIX MGR")) << r.err;
  EXPECT_TRUE(Has(r.err, "ALLFIX NOTIFY NODE")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Words, UnknownAllfixVerb, testing::Values("MRG", "foo"));

TEST(FerrocfgWords, AreAnsweredWithoutTheScreen) {
  TempDir dir;  // no terminal: the screen could not start
  RunResult help = RunProgramIn(dir.path(), Ferrocfg(), {"--help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_TRUE(Has(help.out, "usage: ferrocfg [--config FILE]")) << help.out;
  EXPECT_TRUE(Has(help.out, "ferrocfg import FILE [DIR]")) << help.out;

  RunResult version = RunProgramIn(dir.path(), Ferrocfg(), {"--version"});
  EXPECT_EQ(version.exit_code, 0) << version.err;
  EXPECT_TRUE(version.out.starts_with("ferrocfg ")) << version.out;
  EXPECT_TRUE(Has(version.out, "(Ferro 2.50 Beta 7)\n")) << version.out;

  RunResult unknown = RunProgramIn(dir.path(), Ferrocfg(), {"--colour"});
  EXPECT_EQ(unknown.exit_code, 64) << unknown.err;
  EXPECT_TRUE(Has(unknown.err, "ferrocfg: unknown argument \"--colour\"\nusage:")) << unknown.err;
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

// ---- errors that name their file and reason -------------------------------

TEST(NamedErrors, ALogFileTheServiceUserCannotWrite) {
  SysopNode node;
  node.Import();
  node.LeaveToRoot("FERRO.LOG");
  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out,
                  "Invalid Log File or File Access Error\n"
                  "Log File Not Opened : FERRO.LOG - Permission denied\n"))
      << r.out;
}

TEST(NamedErrors, ALockFileTheServiceUserCannotOpen) {
  SysopNode node;
  node.Import();
  node.LeaveToRoot("FERRO.LCK");
  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out,
                  "Unable to take the run lock: cannot open the lock file FERRO.LCK: "
                  "Permission denied\n"))
      << r.out;
}

TEST(NamedErrors, AMissingDocumentOrSettingsFile) {
  SysopNode node;
  RunResult imported = RunProgramIn(node.dir(), Ferrocfg(), {"import", "missing.toml"});
  EXPECT_EQ(imported.exit_code, 1);
  EXPECT_TRUE(
      Has(imported.err,
          "ferrocfg: missing.toml: cannot be read (DOS error 2: No such file or directory)\n"))
      << imported.err;
  node.Import();
  RunResult r = node.Run({"--config", "/missing.toml"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(Has(r.err, "/missing.toml: cannot be read (DOS error 2: No such file or directory)"))
      << r.err;
}

TEST(NamedErrors, AWrongPasswordLineNamesTheSender) {
  SysopNode node;
  node.Import();
  std::vector<std::string> tic = kUploadTic;
  tic[5] = "Pw GUESSED";
  node.Tic("A.TIC", tic, "UPLOAD.TXT");
  RunResult r = node.Run();
  EXPECT_TRUE(
      Has(node.Log(), "Wrong Password  : A.TIC - its password does not match (from 2:250/100)\r\n"))
      << node.Log();
  EXPECT_FALSE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << r.out;
}

TEST(NamedErrors, AddingANodeWithoutARecordWarnsOfTicsWithoutPassword) {
  SysopNode node;
  node.Import();
  const std::string warning =
      "No Node Record  : 2:250/9 is not in TICPASS.DAT; its TICs will carry no password";
  RunResult r = node.Run({"ALLFIX", "ADD", "2:250/9", "PASSTHRU"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Area Added!\n" + warning + "\n")) << r.out;
  EXPECT_TRUE(Has(node.Log(), warning + "\r\n")) << node.Log();
  // A node with its record: nothing to warn of.
  RunResult known = node.Run({"ALLFIX", "ADD", "2:250/100", "PASSTHRU"});
  EXPECT_EQ(known.exit_code, 0) << known.out;
  EXPECT_FALSE(Has(known.out, "No Node Record")) << known.out;
}

}  // namespace
