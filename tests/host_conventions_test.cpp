// The host's conventions for a program it runs as a service: where the
// adapters are found, the mode of the files made, the log's form, and a
// line on standard error that says why a run stopped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/list_records.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

class HostConventions : public SmallNodeTest {
 protected:
  // A scanner program that notes where it ran from and finds nothing.
  void PutScanner(const std::string& dir, const std::string& who) {
    MakeDirs(dir);
    std::string path = dir + "/MYSCAN";
    WriteFileBytes(path, "#!/bin/sh\necho " + who + " >> '" + node.Sub("SCANNED") + "'\nexit 0\n");
    ::chmod(path.c_str(), 0755);
  }
  TempDir elsewhere;
};

// The adapter directory comes first on PATH; the node directory is still
// searched before it, and "" puts nothing there.
TEST_F(HostConventions, TheAdapterDirectoryIsSearchedAfterTheNodeDirectory) {
  node.config.ScanFiles = true;
  node.config.VirusScanner = "MYSCAN";
  // A node that scans has its archiver lines.
  WriteFileBytes(node.Sub("TICCOMP.DAT"),
                 AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  struct Case {
    std::string adapters;  // the setting's value
    bool in_node;          // a MYSCAN of the sysop's in the node directory
    std::string scanned;   // which ran ("" none)
  } cases[] = {
      {elsewhere.Sub("adapters"), false, "adapters\n"},
      {elsewhere.Sub("adapters"), true, "node\n"},
      {"", false, ""},
  };
  PutScanner(elsewhere.Sub("adapters"), "adapters");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapters + (c.in_node ? " and the node's own" : ""));
    ::system(("rm -rf '" + node.Sub("IN") + "'/* '" + node.Sub("SCANNED") + "' '" +
              node.Sub("MYSCAN") + "' '" + util.file_path + "'/*")
                 .c_str());
    if (c.in_node) PutScanner(node.dir(), "node");
    WriteFileBytes(node.Sub("ferro.toml"), "[programs]\nadapters = \"" + c.adapters + "\"\n");
    Tic("A.TIC", "Area FDNTEST\r\nFile GAME.TXT\r\nDesc A text\r\nFrom 2:250/7\r\n", "GAME.TXT");
    RunResult r = Run({}, {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(HostFileExists(node.Sub("SCANNED")) ? ReadFileBytes(node.Sub("SCANNED")) : "",
              c.scanned)
        << r.out;
    // Not found: the file is held, not let through unscanned.
    EXPECT_EQ(HostFileExists(util.file_path + "/GAME.TXT"), !c.scanned.empty()) << r.out;
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// [files] umask sets the mode of what the run makes; unset, the mask it was
// started with stays.
TEST_F(HostConventions, TheCreationMaskSetsTheModeOfWhatTheRunMakes) {
  struct Case {
    std::string settings;
    mode_t file, directory;
  } cases[] = {
      {"", 0644, 0755},
      {"[files]\numask = \"002\"\n", 0664, 0775},
      {"[files]\numask = \"027\"\n", 0640, 0750},
  };
  mode_t before = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ::system(("rm -rf '" + node.Sub("WORK") + "' '" + node.Sub("HOLD") + "' '" +
              node.Sub("FERRO.LOG") + "'")
                 .c_str());
    WriteFileBytes(node.Sub("ferro.toml"), c.settings);
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(ModeOf(node.Sub("FERRO.LOG")), c.file);
    EXPECT_EQ(ModeOf(node.Sub("HOLD")), c.directory);
  }
  ::umask(before);
}

TEST_F(HostConventions, TheLogCanBeStampedUnixText) {
  WriteFileBytes(node.Sub("ferro.toml"), "[log]\ntime_stamps = true\ntext = \"unix\"\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string log = Log();
  EXPECT_EQ(log.find('\r'), std::string::npos) << log;
  EXPECT_TRUE(Has(log, "2026-03-07T14:05:09 ******************************************\n")) << log;
  EXPECT_TRUE(Has(log, "2026-03-07T14:05:09 Processing TIC Files at 02:05:09 PM on 03/07/26\n"))
      << log;
}

// Every non-zero exit is told on standard error; the console keeps its
// classic lines on standard output.
TEST_F(HostConventions, ANonZeroExitSaysWhyOnStandardError) {
  ::unlink(node.Sub("TICBBS.DAT").c_str());
  RunResult r = node.Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.out, "Unable to open TICBBS.DAT!\n")) << r.out;
  EXPECT_EQ(r.err, "ferro: exit code 1, a fatal condition: Unable to open TICBBS.DAT!\n");

  node.WriteDataFiles();
  RunResult fine = node.Run({});
  EXPECT_EQ(fine.exit_code, 0);
  EXPECT_EQ(fine.err, "");
}

}  // namespace
