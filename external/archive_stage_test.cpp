// The archive steps against the project's adapters and the real archivers
// and ClamAV, in a node directory of their own.
#include "external/archive_stage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "config/list_records.h"
#include "core/exec_notice.h"
#include "core/run_context.h"
#include "core/tic_at_hand.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/program_runner.h"
#include "tools/node_kit/temp_node.h"

namespace {

using namespace std::string_literals;

// SetUp puts this directory in front of PATH, so a program name from TICCOMP.DAT such as PKUNZIP
// resolves to the project's adapter before anything else the host has installed.
const std::string kAdapters = std::string(FERRO_SOURCE_DIR) + "/tools/adapters";
const std::string kFixtures = std::string(FERRO_SOURCE_DIR) + "/tests/fixtures/archive";

// Gives each test a temporary node directory with in, WORK and a default TICCOMP.DAT, and makes it
// the current directory. The current directory, PATH and the exec notice belong to the whole
// process, so SetUp saves or resets them and TearDown puts them back; two of these tests cannot
// share a process at the same time.
class ArchiveStageTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so console_ and clock_ must stay above ctx_,
  // which is handed both here.
  ArchiveStageTest() : ctx_(console_, clock_) {}

  void SetUp() override {
    char buf[4096];
    // Should getcwd fail, "/" stands in, so that TearDown still has a directory to change to
    // before node_ is removed.
    old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    const char* path = getenv("PATH");
    // getenv may answer null, which a std::string cannot be built from. The text is copied before
    // setenv below, which may invalidate the pointer.
    old_path_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (kAdapters + ":" + old_path_).c_str(), 1);
    // A fatal failure in SetUp keeps the test body from running, so no test writes its files into
    // the directory the runner was started from.
    ASSERT_EQ(chdir(node_.path().c_str()), 0);
    MakeDirs(node_.Sub("in"));
    MakeDirs(node_.Sub("WORK"));
    WriteFileBytes(node_.Sub("TICCOMP.DAT"),
                   AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
    // The directory was made as "in" but is configured as "/IN\", with other case and mixed
    // separators, so the tests also cover the mapping of DOS names to host names. The separator at
    // the end is required: the archive steps append the file name directly to InboundPath.
    ctx_.SetupToLoad().config.InboundPath = node_.path() + "/IN\\";
    ctx_.SetupToLoad().work_dir = node_.path() + "\\WORK\\";
    dos::ResetCommandProcessor();
    dos::SetExecNotice(nullptr);
  }
  void TearDown() override {
    // The notice is set through a free function and outlives the fixture, while the ctx_.io that a
    // test may have installed it with does not.
    dos::SetExecNotice(nullptr);
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("FERRO_CLAMAV_DB");
    (void)chdir(old_cwd_.c_str());
  }

  // Runs a host command in the node directory (to make test archives).
  void Host(const std::string& command) {
    // The command runs in a shell of its own, so its cd does not move the test. A failed ASSERT
    // leaves just this helper: the test is marked failed but goes on with its next line.
    ASSERT_EQ(std::system(("cd '" + node_.path() + "' && " + command + " >/dev/null").c_str()), 0)
        << command;
  }
  // The tests compare this list whole and in order, so an unexpected extra file in WORK fails them
  // as surely as a missing one.
  std::vector<std::string> Work() { return ListDir(node_.Sub("WORK")); }

  TempDir node_;
  std::string console_text_;
  // Output is collected in console_text_, which therefore has to be declared first.
  Console console_{&console_text_};
  FixedClock clock_{DosDateTime{}};
  RunContext ctx_;
  // Carries failed_unpack from UnpackAll to ConvertArchive. It starts empty, so a test may fill
  // WORK by hand and convert without unpacking first.
  TicAtHand tic_;
  std::string old_cwd_, old_path_;
};

TEST_F(ArchiveStageTest, DetectsTypesFromTheFirstFiveBytes) {
  // Literals with a zero byte need the s suffix, or they would end at that byte: "!\x00-lh5-"
  // would shrink to one byte and be unreadable, instead of having 'l' and 'h' at offsets 3 and 4.
  // The RAR case is exactly 5 bytes long, the shortest input that can be recognised.
  struct Case {
    std::string bytes;
    int type;
  } cases[] = {
      {"PK\x03\x04xxxx"s, kArchiveZip},
      {"ZOO 2.10 Archive", kArchiveZoo},
      {"\x1a\x08NAME", kArchiveArc},
      {"\x1a\x09NAME", kNotAnArchive},  // ARC of another method
      {"\x1a\x0bNAME", kArchivePak},
      {"\x60\xea\x26\x00\x1e"s, kArchiveArj},
      {"!\x00-lh5-"s, kArchiveLzh},
      {"RAR\x05\x00"s, kArchiveRar},
      {"Hello, world\r\n", kNotAnArchive},
      {"PK\x03", kArchiveUnreadable},  // 4 bytes or fewer
      {"PK\x03\x04"s, kArchiveUnreadable},
      {"", kArchiveUnreadable},
  };
  for (const Case& c : cases) {
    // One name serves all cases, so the answer can come from the contents alone and not from an
    // extension.
    WriteFileBytes(node_.Sub("in/X.BIN"), c.bytes);
    EXPECT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "X.BIN"), c.type) << c.bytes;
  }
  // A missing file gives the same answer as one that is too short; the type alone does not tell
  // them apart.
  EXPECT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "MISSING.ZIP"), kArchiveUnreadable);
  EXPECT_STREQ(ArchiveConsoleName(kArchiveZip), "PKZIP");
  EXPECT_STREQ(ArchiveConsoleName(kArchiveLzh), "LZH");
  EXPECT_STREQ(ArchiveConsoleName(kNotAnArchive), "");
}

TEST_F(ArchiveStageTest, UnpackingKeepsEverythingInsideWork) {
  Host("cp '" + kFixtures + "/PATHS.ZIP' in/");
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "PATHS.ZIP", kArchiveZip).ok());
  // Paths junked; the link left out, the dot name made visible.
  EXPECT_EQ(Work(), (std::vector<std::string>{"ABSOLUTE.TXT", "ESCAPED.TXT", "PROGRAM.EXE",
                                              "_.HIDDEN", "file_id.diz"}));
  // The whole node directory is listed, so a member that got out of WORK under whatever name would
  // show up here. The next check covers the directory above.
  EXPECT_EQ(ListDir(node_.path()), (std::vector<std::string>{"TICCOMP.DAT", "WORK", "in"}));
  EXPECT_FALSE(HostFileExists(node_.Sub("../ESCAPED.TXT")));
}

// A scan of WORK must see every file of the archive: none may hide behind
// a leading dot or under the base name of another member.
TEST_F(ArchiveStageTest, EveryRegularMemberReachesWorkUnderAVisibleName) {
  // (arj cannot pack a name that begins with a dot: the ZIP holds one.)
  Host(
      "mkdir -p m/a m/b m/c && echo 1 > m/a/X.COM && echo 2 > m/b/X.COM && echo 3 > m/.X.COM && "
      "echo 4 > m/X && echo 5 > m/c/X && cd m && zip -qr ../in/MANY.ZIP . && "
      "arj a -y ../in/MANY.ARJ a/X.COM b/X.COM X c/X && cd .. && rm -r m");
  // The contents are joined and sorted because it does not matter which member got which name,
  // just that none was lost or overwritten. Five files "1\n" to "5\n" give five line feeds and
  // then 12345; the ARJ has no member 3, so it gives four line feeds and 1245.
  struct Case {
    const char* name;
    int type;
    std::vector<std::string> work;
    std::string contents;  // of all files in WORK, sorted bytes
  } cases[] = {
      {"MANY.ZIP", kArchiveZip, {"X", "X.COM", "X~1", "X~1.COM", "_.X.COM"}, "\n\n\n\n\n12345"},
      // arj gives the second of a name its own unique name.
      {"MANY.ARJ", kArchiveArj, {"X", "X.000", "X.001", "X.COM"}, "\n\n\n\n1245"},
  };
  for (const Case& c : cases) {
    // The -f is needed in the first round, when WORK is still empty and the pattern matches
    // nothing.
    Host("rm -f WORK/*");
    EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, c.name, c.type).ok()) << c.name;
    EXPECT_EQ(Work(), c.work) << c.name;
    std::string contents;
    for (const std::string& f : Work()) contents += ReadFileBytes(node_.Sub("WORK/" + f));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, c.contents) << c.name;
  }
}

TEST_F(ArchiveStageTest, DescriptionFileAloneFromZipAndArj) {
  Host(
      "printf 'Game of the year\\r\\n' > file_id.diz && echo x > GAME.EXE && "
      "zip -q in/GAME.ZIP file_id.diz GAME.EXE && arj a -y in/GAME.ARJ file_id.diz GAME.EXE && "
      "rm file_id.diz GAME.EXE");
  EXPECT_TRUE(ExtractDescriptionFile(ctx_.io, ctx_.setup, "GAME.ZIP", kArchiveZip).ok());
  // GAME.EXE is in the archive too, so its absence shows that the description was asked for by
  // name.
  EXPECT_EQ(Work(), (std::vector<std::string>{"file_id.diz"}));
  EXPECT_EQ(ReadFileBytes(node_.Sub("WORK/file_id.diz")), "Game of the year\r\n");
  // Without this the ARJ step could pass on the file left by the ZIP step.
  Host("rm WORK/*");
  EXPECT_TRUE(ExtractDescriptionFile(ctx_.io, ctx_.setup, "GAME.ARJ", kArchiveArj).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"file_id.diz"}));
}

TEST_F(ArchiveStageTest, LzhThroughTheLhaAdapter) {
  // A stored (-lh0-) archive of two members, one of them named ../UP.TXT.
  Host("cp '" + kFixtures + "/HANDMADE.LZH' in/");
  ASSERT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "HANDMADE.LZH"), kArchiveLzh);
  EXPECT_TRUE(ExtractDescriptionFile(ctx_.io, ctx_.setup, "HANDMADE.LZH", kArchiveLzh).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"FILE_ID.DIZ"}));
  EXPECT_EQ(ReadFileBytes(node_.Sub("WORK/FILE_ID.DIZ")), "An LZH archive made by hand\r\n");
  // WORK still holds FILE_ID.DIZ from the extraction above. The full unpack must end with one file
  // of that name, not with a renamed second copy beside it.
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "HANDMADE.LZH", kArchiveLzh).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"FILE_ID.DIZ", "UP.TXT"}));
  // Seen from WORK, ../UP.TXT would land in the node directory, so that is where the stray file is
  // looked for.
  EXPECT_FALSE(HostFileExists(node_.Sub("UP.TXT")));
}

TEST_F(ArchiveStageTest, ADamagedArchiveLeavesWorkEmpty) {
  // The signature is enough for the file to count as a ZIP, but nothing after it has the structure
  // of one, so the failure has to come from the unpacker.
  WriteFileBytes(node_.Sub("in/BROKEN.ZIP"), std::string("PK\x03\x04", 4) + std::string(200, 'x'));
  Status unpacked = UnpackAll(ctx_.io, ctx_.setup, tic_, "BROKEN.ZIP", kArchiveZip);
  ASSERT_FALSE(unpacked.ok());
  // The expected number is taken from the run itself, so the test does not depend on which exit
  // code the unpacker picks for damage.
  EXPECT_EQ(unpacked.error().text,
            "PKUNZIP ended with exit code " + std::to_string(unpacked.error().run->code()));
  EXPECT_FALSE(ExtractDescriptionFile(ctx_.io, ctx_.setup, "BROKEN.ZIP", kArchiveZip).ok());
  EXPECT_TRUE(Work().empty());
}

// "A B.ZIP" would reach the archiver as two words, and "A>OUT.ZIP" would redirect its output into
// OUT.ZIP. The name is checked before TICCOMP.DAT is read or the archive is measured, so the
// second file need not exist.
TEST_F(ArchiveStageTest, NamesThatCouldChangeTheCommandAreNotHandedOn) {
  Host("echo x > A && zip -q 'in/A B.ZIP' A && rm A");
  for (Status refused : {UnpackAll(ctx_.io, ctx_.setup, tic_, "A B.ZIP", kArchiveZip),
                         ExtractDescriptionFile(ctx_.io, ctx_.setup, "A>OUT.ZIP", kArchiveZip)}) {
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().run);  // nothing ran
    EXPECT_EQ(refused.error().text, "its name cannot be handed to an archiver");
  }
  EXPECT_TRUE(Work().empty());
  EXPECT_FALSE(HostFileExists(node_.Sub("OUT.ZIP")));
}

TEST_F(ArchiveStageTest, AProgramIsNeverTakenFromTheInboundDirectory) {
  // A node whose inbound is its own directory: a remote node sends
  // PKUNZIP.BAT, which the current-directory search would find first.
  ctx_.SetupToLoad().config.InboundPath = node_.path() + "\\";
  Host(
      "echo x > X.TXT && zip -q GAME.ZIP X.TXT && rm X.TXT && "
      "printf 'touch PWNED\\n' > PKUNZIP.BAT && printf 'touch PWNED\\n' > SCAN.BAT");
  ctx_.SetupToLoad().config.VirusScanner = "SCAN";
  Status unpacked = UnpackAll(ctx_.io, ctx_.setup, tic_, "GAME.ZIP", kArchiveZip);
  ASSERT_FALSE(unpacked.ok());
  // PKUNZIP resolves to the batch file in the inbound directory. Run compares directories by file
  // identity, not by spelling, and answers kRunNotFound without starting it.
  EXPECT_EQ(unpacked.error().text, "PKUNZIP was not found");
  // A refused program gives the same 512 as one that does not exist at all, as with NOSCANNER in
  // ScannerOutcomes.
  EXPECT_EQ(ScanWorkDirectory(ctx_.setup).code(), 512);
  EXPECT_EQ(ScannerFailureText(ctx_.setup, dos::ProgramRun::NotStarted(dos::kRunNotFound)),
            "SCAN was not found");
  // The batch files would create PWNED in the current directory, so its absence proves that
  // neither one ran.
  EXPECT_FALSE(HostFileExists(node_.Sub("PWNED")));
  EXPECT_TRUE(Work().empty());
}

TEST_F(ArchiveStageTest, DirectoriesWithBlanksWork) {
  MakeDirs(node_.Sub("my node/in"));
  MakeDirs(node_.Sub("my node/work"));
  Host("echo one > ONE.TXT && arj a -y 'my node/in/GAMES.ARJ' ONE.TXT && rm ONE.TXT");
  // Replaces the paths from SetUp. Both have a blank in the middle, which would split the
  // archiver's parameters if the path were passed on as separate words.
  ctx_.SetupToLoad().config.InboundPath = node_.Sub("my node/in") + "\\";
  ctx_.SetupToLoad().work_dir = node_.Sub("my node/work") + "\\";
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ", kArchiveArj).ok());
  EXPECT_EQ(ListDir(node_.Sub("my node/work")), (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ").name, "GAMES.ZIP");
}

TEST_F(ArchiveStageTest, ArjConvertedToZip) {
  Host(
      "echo one > ONE.TXT && echo two > TWO.TXT && arj a -y in/GAMES.ARJ ONE.TXT TWO.TXT && "
      "rm ONE.TXT TWO.TXT");
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ", kArchiveArj).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  // ConvertArchive packs what is in WORK and does not open the old archive, so it depends on the
  // UnpackAll before it.
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ").name, "GAMES.ZIP");
  EXPECT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "GAMES.ZIP"), kArchiveZip);
  Host("mkdir check && unzip -qq in/GAMES.ZIP -d check");
  EXPECT_EQ(ListDir(node_.Sub("check")), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
}

// WORK is filled by hand here, and tic_ notes no failed unpack, so the conversions go ahead
// without UnpackAll. WORK is left as it was by the first conversion and serves the second as well.
TEST_F(ArchiveStageTest, ZipConvertedToArjAndArc) {
  Host("echo one > ONE.TXT && zip -q in/GAMES.ZIP ONE.TXT && cp ONE.TXT WORK/ && rm ONE.TXT");
  ctx_.SetupToLoad().config.ConvertTo = "ARJ";
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ARJ");
  EXPECT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "GAMES.ARJ"), kArchiveArj);
  ctx_.SetupToLoad().config.ConvertTo = "ARC";
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ARC");
  // Clears the source file, so the ONE.TXT found afterwards must have come out of the ARC archive.
  Host("rm WORK/*");
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "GAMES.ARC", kArchiveArc).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"ONE.TXT"}));
}

TEST_F(ArchiveStageTest, AConversionThatMakesNoArchiveKeepsTheOldName) {
  Host("echo one > ONE.TXT && zip -q in/GAMES.ZIP ONE.TXT && cp ONE.TXT WORK/ && rm ONE.TXT");
  ctx_.SetupToLoad().config.ConvertTo = "LHA";  // no LZH packer on Debian: the adapter fails
  // The failed packer leaves no GAMES.LZH or the like behind, and a new name is answered just when
  // its file is really there. Otherwise the caller could delete the arrived file with nothing to
  // replace it.
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ZIP");
  ctx_.SetupToLoad().config.ConvertTo = "RAR";  // never converted
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ZIP");
  // PAK packs into the file itself, which is no PAK archive: left alone.
  std::string before = ReadFileBytes(node_.Sub("in/GAMES.ZIP"));
  ctx_.SetupToLoad().config.ConvertTo = "PAK";
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ZIP");
  // A pack in place answers the old name whether or not it changed the file, so the bytes have to
  // be compared.
  EXPECT_EQ(ReadFileBytes(node_.Sub("in/GAMES.ZIP")), before);
  // An archive of the new name already there is not packed into.
  WriteFileBytes(node_.Sub("in/GAMES.ARJ"), "other\n");
  ctx_.SetupToLoad().config.ConvertTo = "ARJ";
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ZIP").name, "GAMES.ZIP");
  // The name is found taken before a packer is started, so the other arrival keeps its contents.
  EXPECT_EQ(ReadFileBytes(node_.Sub("in/GAMES.ARJ")), "other\n");
}

TEST_F(ArchiveStageTest, AnArchiveThatDidNotUnpackWholeIsNotRepacked) {
  // B.TXT's stored bytes are damaged: it comes out with a bad CRC, and a
  // repack would give the damage a fresh, valid CRC.
  Host(
      "mkdir m && printf 'aaaaaaaaaaaaaaaa\\n' > m/A.TXT && printf 'bbbbbbbbbbbbbbbb\\n' > m/B.TXT"
      " && (cd m && zip -q -0 ../in/GAME.ZIP A.TXT B.TXT)"
      " && perl -e 'open F, \"+<:raw\", \"in/GAME.ZIP\"; local $/; $d = <F>;"
      " substr($d, index($d, \"bbbb\"), 1) = \"X\"; seek F, 0, 0; print F $d'");
  std::string before = ReadFileBytes(node_.Sub("in/GAME.ZIP"));
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";
  // The failure also notes GAME.ZIP in tic_.failed_unpack, which is what stops the conversion
  // below.
  EXPECT_FALSE(UnpackAll(ctx_.io, ctx_.setup, tic_, "GAME.ZIP", kArchiveZip).ok());
  // Both files are there in spite of the failure, so WORK by itself gives no sign that B.TXT is
  // damaged.
  ASSERT_EQ(Work(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAME.ZIP").name, "GAME.ZIP");
  // ZIP to ZIP is packed in place, so the name would be GAME.ZIP in either case; the unchanged
  // bytes show that no repack took place.
  EXPECT_EQ(ReadFileBytes(node_.Sub("in/GAME.ZIP")), before);
}

TEST_F(ArchiveStageTest, AnEmptyWorkDirectoryIsNeverPacked) {
  // The archive's member has the name of a file of the node: zip, handed
  // the "*.*" that matched nothing, would match it against the members and
  // pack the node's file of that name.
  Host(
      "mkdir m && echo member > m/TICPASS.DAT && (cd m && zip -q ../in/GAME.ZIP TICPASS.DAT)"
      " && echo node passwords > TICPASS.DAT");
  std::string before = ReadFileBytes(node_.Sub("in/GAME.ZIP"));
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";
  // With no failed unpack noted, ConvertArchive does get as far as the packer. The name is the
  // same either way, so the proof is the comparison of bytes that follows.
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAME.ZIP").name, "GAME.ZIP");
  EXPECT_EQ(ReadFileBytes(node_.Sub("in/GAME.ZIP")), before);
}

// The arrival has no extension and is no archive. ConvertArchive does not check the old type, so
// whatever lies in WORK is packed under the name with .ZIP added.
TEST_F(ArchiveStageTest, AConvertedPlainFileBecomesAnArchive) {
  Host("echo text > in/README && cp in/README WORK/");
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";
  EXPECT_EQ(ConvertArchive(ctx_.io, ctx_.setup, tic_, "README").name, "README.ZIP");
  EXPECT_EQ(DetectArchiveType(ctx_.setup.config.InboundPath + "README.ZIP"), kArchiveZip);
}

TEST_F(ArchiveStageTest, ZipCommentIsTheTextOfFerroCmt) {
  Host("echo one > ONE.TXT && zip -q in/GAMES.ZIP ONE.TXT && rm ONE.TXT");
  // The line with a lone dot is there on purpose: zip takes such a line as the end of a comment
  // typed in, so a plain hand-over of the text would cut it off there.
  const std::string comment = "Received by Ferro\r\n.\r\nat 1:2/3\r\n";
  WriteFileBytes(node_.Sub("FERRO.CMT"), comment);
  Result<bool> commented = AddZipComment(ctx_.io, ctx_.setup, "GAMES.ZIP");
  ASSERT_TRUE(commented.ok());
  EXPECT_TRUE(*commented);
  std::string zip = ReadFileBytes(node_.Sub("in/GAMES.ZIP"));
  // 22 is the size of a ZIP's end record without its comment. The comment is the last thing in the
  // file, so the archive must be at least 32 + 22 = 54 bytes long.
  ASSERT_GE(zip.size(), comment.size() + 22);
  EXPECT_EQ(zip.substr(zip.size() - comment.size()), comment);
  // The two bytes just before the comment hold its length, low byte first: 32 and 0 here, for 32 +
  // 256 * 0. The casts keep a byte above 127 from turning negative where char is signed.
  std::string length = zip.substr(zip.size() - comment.size() - 2, 2);
  EXPECT_EQ(uint8_t(length[0]) + 256 * uint8_t(length[1]), int(comment.size()));
  Host("unzip -tqq in/GAMES.ZIP");
}

TEST_F(ArchiveStageTest, ScannerOutcomes) {
  // sigtool writes a signature from the MD5 of SAMPLE.COM, so a harmless file counts as infected
  // and no real virus is needed.
  Host(
      "echo 'not really a virus' > SAMPLE.COM && sigtool --md5 SAMPLE.COM > test.hdb && "
      "echo clean > WORK/CLEAN.TXT");
  setenv("FERRO_CLAMAV_DB", node_.Sub("test.hdb").c_str(), 1);
  ctx_.SetupToLoad().config.VirusScanner = "SCAN /NOMEM";
  // The three codes in this test are the outcomes a caller has to tell apart: 0 for nothing found,
  // 1 for a find and 512 for a scanner that did not start.
  EXPECT_EQ(ScanWorkDirectory(ctx_.setup).code(), 0);
  Host("cp SAMPLE.COM WORK/");
  EXPECT_EQ(ScanWorkDirectory(ctx_.setup).code(), 1);
  ctx_.SetupToLoad().config.VirusScanner = "NOSCANNER /A";
  EXPECT_EQ(ScanWorkDirectory(ctx_.setup).code(), 512);
}

TEST_F(ArchiveStageTest, TheNoticeNamesEachProgramBeforeItRuns) {
  Host("echo one > ONE.TXT && zip -q in/GAMES.ZIP ONE.TXT && rm ONE.TXT");
  InstallExecNotice(ctx_.io);
  EXPECT_TRUE(ExtractDescriptionFile(ctx_.io, ctx_.setup, "GAMES.ZIP", kArchiveZip).ok());
  // The whole console text is compared, so exactly one program was announced. Host commands go
  // through the system shell and do not appear.
  EXPECT_EQ(console_text_, "Executing " + kAdapters + "/PKUNZIP\n");
}

// The bounds of the host settings over real archivers and a hanging one.
class ArchiveLimitsTest : public ArchiveStageTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the node directory and saves old_path_, which the new PATH below
    // is built from.
    ArchiveStageTest::SetUp();
    MakeDirs(node_.Sub("bin"));
    // Writes a part of the archive it is to make, then hangs.
    std::string hang = node_.Sub("bin/HANG");
    // The script skips arguments that begin with a dash and writes "part" into the first other
    // one, as a packer would begin its archive. With exec the sleep takes the place of the shell,
    // and its 30 seconds are far beyond the limit of 1.
    WriteFileBytes(hang,
                   "#!/bin/sh\nfor a; do case $a in -*) ;; *) echo part > \"$a\"; break;; "
                   "esac; done\nexec sleep 30\n");
    chmod(hang.c_str(), 0755);
    setenv("PATH", (node_.Sub("bin") + ":" + kAdapters + ":" + old_path_).c_str(), 1);
    ArchiverCommands commands = DefaultArchiverCommands();
    // HANG takes over just the ARJ unpack and the ZIP pack. ZIP files are still unpacked by the
    // real adapter, which the test of the growth bound needs.
    commands.lines[kArjDecompress] = "HANG";
    commands.lines[kZipCompress] = "HANG";
    WriteFileBytes(node_.Sub("TICCOMP.DAT"), AsBytes(EncodeArchiverCommands(commands)));
    ctx_.SetupToLoad().settings.program_seconds = 1;
  }
};

TEST_F(ArchiveLimitsTest, AnUnpackThatOutgrowsItsBoundIsStoppedAndWorkEmptied) {
  // 4 MB of zeros pack into a few kilobytes: far more than 100 times.
  Host(
      "head -c 4194304 /dev/zero > FILE_ID.DIZ && zip -q in/BOMB.ZIP FILE_ID.DIZ && "
      "rm FILE_ID.DIZ");
  ctx_.SetupToLoad().settings.unpack_ratio = 0;  // the megabytes decide here
  ctx_.SetupToLoad().settings.unpack_megabytes = 1;
  struct Case {
    const char* step;
    Status status;
  };
  // Both steps run here, while the array is filled and the bound is 1 megabyte. The loop just
  // reads the stored results, so later changes to the settings do not affect them.
  Case cases[] = {
      {"unpack", UnpackAll(ctx_.io, ctx_.setup, tic_, "BOMB.ZIP", kArchiveZip)},
      {"FILE_ID.DIZ", ExtractDescriptionFile(ctx_.io, ctx_.setup, "BOMB.ZIP", kArchiveZip)}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.status.ok()) << c.step;
    EXPECT_EQ(c.status.error().run->code(), dos::kRunOutgrown) << c.step;
    // One megabyte is 1024 * 1024 = 1048576 bytes, well under the 4194304 that the member unpacks
    // to.
    EXPECT_EQ(c.status.error().text, "PKUNZIP unpacked more than 1048576 bytes into WORK");
  }
  EXPECT_TRUE(Work().empty());
  // The ratio of 100 stops it as well; with both bounds off it unpacks.
  ctx_.SetupToLoad().settings.unpack_ratio = 100;
  ctx_.SetupToLoad().settings.unpack_megabytes = 0;
  EXPECT_EQ(UnpackAll(ctx_.io, ctx_.setup, tic_, "BOMB.ZIP", kArchiveZip).error().run->code(),
            dos::kRunOutgrown);
  // With both settings at 0 the bound is 0, and UnpackLimits then names no directory to watch. The
  // time limit of one second still applies.
  ctx_.SetupToLoad().settings.unpack_ratio = 0;
  EXPECT_TRUE(UnpackAll(ctx_.io, ctx_.setup, tic_, "BOMB.ZIP", kArchiveZip).ok());
  EXPECT_EQ(Work(), (std::vector<std::string>{"FILE_ID.DIZ"}));
}

TEST_F(ArchiveLimitsTest, AHangingProgramIsStoppedAtItsTimeLimit) {
  // ONE.TXT is put into WORK so that there is something to remove when the scanner is stopped;
  // otherwise the check for an empty WORK would prove nothing.
  Host("echo one > ONE.TXT && arj a -y in/GAMES.ARJ ONE.TXT && cp ONE.TXT WORK/ && rm ONE.TXT");
  ctx_.SetupToLoad().config.VirusScanner = "HANG /ALL";
  ctx_.SetupToLoad().config.ConvertTo = "ZIP";

  EXPECT_EQ(ScanWorkDirectory(ctx_.setup).code(), dos::kRunTimeLimit);
  // A stopped run is made by hand, since the text depends on just the result and the limits. No
  // output is passed, so nothing follows the phrase, and a limit of 1 gives the singular "second".
  EXPECT_EQ(ScannerFailureText(ctx_.setup, dos::ProgramRun::Stopped(dos::ProgramRun::Bound::kTime)),
            "HANG ran past its time limit of 1 second");
  EXPECT_TRUE(Work().empty());

  Status unpacked = UnpackAll(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ", kArchiveArj);
  ASSERT_FALSE(unpacked.ok());
  EXPECT_EQ(unpacked.error().run->code(), dos::kRunTimeLimit);
  EXPECT_EQ(unpacked.error().text, "HANG ran past its time limit of 1 second");

  // The packer's half-made archive is not kept, and the old name stands.
  tic_.failed_unpack.clear();
  // The stopped unpack emptied WORK and noted GAMES.ARJ as failed. Both have to be undone, or
  // ConvertArchive would return before it starts the packer.
  Host("echo one > WORK/ONE.TXT");
  ConvertedFile converted = ConvertArchive(ctx_.io, ctx_.setup, tic_, "GAMES.ARJ");
  EXPECT_EQ(converted.name, "GAMES.ARJ");
  ASSERT_FALSE(converted.stopped.ok());
  EXPECT_EQ(converted.stopped.error().run->code(), dos::kRunTimeLimit);
  // HANG had already written "part" into GAMES.ZIP when it was stopped. The new name differs from
  // the old one, so ConvertArchive deletes that file; the arrived GAMES.ARJ must stay.
  EXPECT_FALSE(HostFileExists(node_.Sub("in/GAMES.ZIP")));
  EXPECT_TRUE(HostFileExists(node_.Sub("in/GAMES.ARJ")));
}

}  // namespace
