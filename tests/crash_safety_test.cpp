// Whole-program runs after a run that was killed: what it left half done
// is finished, and what it left half written is cleared away.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/small_node.h"

namespace {

class CrashSafetyTest : public SmallNodeTest {
 protected:
  void MakeHub() {
    node.config.HubMode = true;
    for (int k = 0; k < 3; ++k)
      node.areas[2].Downlinks[k] = ParseAddress("2:250/20" + std::to_string(k));
    for (int i = 0; i < 4; ++i) {
      std::string file = "F" + std::to_string(i) + ".ZIP";
      Tic("T" + std::to_string(i) + ".TIC",
          "Area PASSTHRU\r\nFile " + file + "\r\nDesc File\r\nFrom 2:250/7\r\n", file);
    }
  }
  // Each of the four files went to each of the three downlinks: two
  // attaches each, and a TIC in the outbound for every TIC attach.
  void ExpectEverythingSent() {
    std::vector<std::string> messages = ListDir(node.Sub("NETMAIL"));
    int attaches = 0;
    for (const std::string& m : messages) {
      if (m == "1.msg" || m.find(".msg") == std::string::npos) continue;
      ++attaches;
    }
    EXPECT_EQ(attaches, 24);
    EXPECT_EQ(ListDir(node.Sub("OUT")).size(), 12u);
    EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
    EXPECT_TRUE(In().empty());
  }
};

TEST_F(CrashSafetyTest, TemporaryFilesOfAKilledRunAreRemovedAndNothingElse) {
  node.config.HubMode = true;
  const std::vector<std::string> strays = {
      node.Sub("OUT/~ferro123_4.tmp"),      node.Sub("NETMAIL/ferro9_1.tmp"),
      util.file_path + "/IDX5_2.$$$",       util.file_path + "/~FERRO77_0.TMP",
      node.Sub("PASS/~ferro1_1.tmp"),       node.Sub("~ferro4_4.tmp"),
      node.Sub("OUT/~ferro/~ferro55_3.tmp")};
  const std::vector<std::string> keep = {
      node.Sub("OUT/~ferro.tmp"), node.Sub("NETMAIL/ferrofile.tmp"), util.file_path + "/IDX.$$$",
      node.Sub("OUT/~ferro12_.tmp"), node.Sub("TICAREAS.$$$")};
  MakeDirs(node.Sub("OUT/~ferro"));  // where the TICs' temporaries are made
  for (const std::string& f : strays) WriteFileBytes(f, "half");
  for (const std::string& f : keep) WriteFileBytes(f, "mine");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const std::string& f : strays) EXPECT_FALSE(HostFileExists(f)) << f;
  for (const std::string& f : keep) EXPECT_TRUE(HostFileExists(f)) << f;
  EXPECT_TRUE(Has(Log(), "Removed 7 temporary files left by an earlier run\r\n")) << Log();
  EXPECT_FALSE(HostFileExists(node.Sub("OUT/~ferro")));

  // Nothing to clear: no line.
  ::unlink(node.Sub("FERRO.LOG").c_str());
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_FALSE(Has(Log(), "temporary file")) << Log();
}

// Before, a full outbound ended the run with 101 in the middle of a
// forward, and the rerun never sent what was left.
TEST_F(CrashSafetyTest, AFullOutboundDiskLeavesTheStepsForTheRunAfterSpaceIsFreed) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  MakeHub();
  MakeDirs(node.Sub("OUT"));
  if (::mount("tmpfs", node.Sub("OUT").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{node.Sub("OUT")};
  // The disk holds sixteen small files; twelve of them are taken.
  for (int i = 0; i < 12; ++i)
    WriteFileBytes(node.Sub("OUT/FILL" + std::to_string(i)), std::string(4096, 'x'));

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 69) << r.out;
  EXPECT_TRUE(Has(r.out, "Left for Next Run: ")) << r.out;
  EXPECT_TRUE(Has(Log(), "Left for Next Run: ")) << Log();
  EXPECT_FALSE(ListDir(node.Sub("JOURNAL")).empty());
  EXPECT_TRUE(In().empty()) << "every file was imported all the same";

  for (int i = 0; i < 12; ++i) ::unlink(node.Sub("OUT/FILL" + std::to_string(i)).c_str());
  r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Resuming        : ")) << r.out;
  ExpectEverythingSent();
}

// Before, a full netmail directory gave "Error Saving" on the console
// only, exit 0, and nothing was ever forwarded.
TEST_F(CrashSafetyTest, AFullNetmailDirectoryLeavesTheStepsForTheRunAfterItEmpties) {
  MakeHub();
  WriteFileBytes(node.Sub("NETMAIL/31999.msg"), std::string(190, '\0') + "x" + '\0');
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 69) << r.out;
  EXPECT_TRUE(Has(Log(), "Error Saving    : ")) << Log();
  EXPECT_TRUE(Has(Log(), "Left for Next Run: T0.TIC - not sent to 2:250/200")) << Log();
  EXPECT_TRUE(In().empty());

  ::unlink(node.Sub("NETMAIL/31999.msg").c_str());  // the mailer took it
  r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Each downlink's TIC was written the first time and is reused now.
  ExpectEverythingSent();
}

// The index of a run's imports is written once, at the end of the TIC run.
// Before, an index that could not be written lost its entry for good; now
// the imports wait in their records and the next run indexes them, once
// each, whether or not the lost run got as far as renaming the index.
TEST_F(CrashSafetyTest, AnIndexNotWrittenLeavesItsImportsForTheNextRun) {
  const std::string old_index = std::string(
      "\x07\x00"
      "BETA.ZIP\0\0\0\0\0",
      15);
  const std::string entry_a = std::string(
      "\x00\x00"
      "A.ZIP       \0",
      15);
  const std::string entry_c = std::string(
      "\x00\x00"
      "C.ZIP       \0",
      15);
  struct Case {
    const char* what;
    // The index as the next run finds it: the lost run's write renamed
    // into place before its marks were written, or not.
    std::string index_then;
  } cases[] = {
      {"the index never written", old_index},
      {"the index renamed into place, its marks not", entry_a + old_index + entry_c},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::system(("rm -rf '" + node.Sub("JOURNAL") + "' '" + util.index_file + "' " + util.file_path +
              "/*.ZIP")
                 .c_str());
    Tic("1.TIC", "Area FDNTEST\r\nFile C.ZIP\r\nDesc C\r\nFrom 2:250/7\r\n", "C.ZIP");
    Tic("2.TIC", "Area FDNTEST\r\nFile A.ZIP\r\nDesc A\r\nFrom 2:250/7\r\n", "A.ZIP");
    // A directory where the index should be: it can be neither read nor replaced.
    MakeDirs(util.index_file);
    RunResult r = Run();
    EXPECT_EQ(r.exit_code, 69) << r.out;
    const std::string lost = "Index Not Saved : " + util.index_file + " of BBS File Area 1 - ";
    EXPECT_TRUE(Has(r.out, "Updating Indexes\n\nCleaning Work Directory\n")) << r.out;
    EXPECT_TRUE(Has(r.out, lost)) << r.out;
    for (const char* line : {"Left for Next Run: 1.TIC - not indexed\r\n",
                             "Left for Next Run: 2.TIC - not indexed\r\n"})
      EXPECT_TRUE(Has(Log(), line)) << Log();
    EXPECT_LT(Log().find(lost), Log().find("Left for Next Run: 1.TIC")) << Log();
    // Both records wait, in the one journal file of that run.
    const std::vector<std::string> files = ListDir(node.Sub("JOURNAL"));
    ASSERT_EQ(files.size(), 1u);
    const std::string journal = ReadFileBytes(node.Sub("JOURNAL/" + files[0]));
    EXPECT_TRUE(journal.rfind("FERRO JOURNAL 1\nTic 1.TIC\n", 0) == 0) << journal;
    EXPECT_TRUE(Has(journal, "\n@00000002 FERRO JOURNAL 1\n@00000002 Tic 2.TIC\n")) << journal;
    EXPECT_TRUE(In().empty()) << "both files were imported all the same";

    ::rmdir(util.index_file.c_str());
    WriteFileBytes(util.index_file, c.index_then);
    r = Run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "Resuming        : 1.TIC - C.ZIP for FDNTEST")) << r.out;
    EXPECT_EQ(ReadFileBytes(util.index_file), entry_a + old_index + entry_c);
    EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
  }
}

// A journal that cannot be read must not be passed over: what it holds
// would be lost. The run stops before any TIC is touched. (A record whose
// contents do not read is set aside instead: see journal_safety_test.)
TEST_F(CrashSafetyTest, AJournalThatCannotBeReadStopsTheRunBeforeAnyTic) {
  Tic("A.TIC", "Area PASSTHRU\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n", "GAME.ZIP");
  struct Case {
    std::string what;
    std::function<void()> make;
  } cases[] = {
      {"a file where the journal directory should be",
       [&] { WriteFileBytes(node.Sub("JOURNAL"), "not a directory"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::system(("rm -rf '" + node.Sub("JOURNAL") + "'").c_str());
    c.make();
    RunResult r = Run();
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "Journal Error   : ")) << r.out;
    EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  }
}

}  // namespace
