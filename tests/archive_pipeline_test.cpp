// Whole-program runs of the archive steps: the real ferro with the
// project's adapters over zip, unzip, arj and ClamAV.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/crc32.h"
#include "common/fido_address.h"
#include "common/text.h"
#include "config/list_records.h"
#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

namespace {

const std::string kAdapters = std::string(FERRO_SOURCE_DIR) + "/tools/adapters";
const std::string kFixtures = std::string(FERRO_SOURCE_DIR) + "/tests/fixtures/archive";

std::string Fill(const std::string& text) { return PadRight(text, ' ', 45); }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ArchivePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"IN", "BAD", "SRC"}) MakeDirs(node.Sub(d));
    util = bbs.AddArea("Utilities", "UTIL", true);
    bbs.Write({41});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    c.InboundPath = node.Sub("IN") + "\\";
    c.BadFilesPath = node.Sub("BAD") + "\\";
    c.LogFile = "FERRO.LOG";
    node.areas = {MakeArea("FDNUTIL", 1)};
    node.nodes = {MakeNode("2:250/100", "")};  // the sender of the TICs
    WriteFileBytes(node.Sub("TICCOMP.DAT"),
                   AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  }

  // Runs a host command in SRC, where test archives are made.
  void Make(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + node.Sub("SRC") + "' && (" + command + ") >/dev/null").c_str()),
              0)
        << command;
  }
  void Tic(const std::string& name, const std::string& file) {
    WriteFileBytes(node.Sub("IN/" + name),
                   "Area FDNUTIL\r\nFile " + file + "\r\nDesc From the TIC\r\nFrom 2:250/100\r\n");
  }
  RunResult Run() {
    node.WriteDataFiles();
    const char* path = std::getenv("PATH");
    return node.Run({}, "2026-03-07 14:05:09",
                    {"PATH=" + kAdapters + ":" + (path ? path : "/usr/bin:/bin"),
                     "FERRO_CLAMAV_DB=" + node.Sub("SRC/test.hdb")});
  }
  std::string Log() const { return ReadFileBytes(node.Sub("FERRO.LOG")); }
  std::string Listing() const { return ReadFileBytes(util.listing_file); }
  bool Has(const std::string& text, const std::string& part) const {
    return text.find(part) != std::string::npos;
  }

  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
  BbsFileArea util;
};

TEST_F(ArchivePipelineTest, ZipWithFileIdDizGivesTheListingItsWrappedText) {
  Make(
      "printf 'Puzzle game of the year, with forty levels and a map editor\\r\\n' > FILE_ID.DIZ"
      " && echo game > PUZZLE.EXE && zip -q ../IN/PUZZLE.ZIP FILE_ID.DIZ PUZZLE.EXE");
  const size_t size = ReadFileBytes(node.Sub("IN/PUZZLE.ZIP")).size();
  Tic("P.TIC", "PUZZLE.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(Has(r.out, "Executing " + kAdapters + "/PKUNZIP\n")) << r.out;
  EXPECT_EQ(Listing(), "PUZZLE.ZIP  " + PadLeft(std::to_string(size), ' ', 9) + " 03-07-26 " +
                           Fill("Puzzle game of the year, with forty levels") + "\r\n" +
                           std::string(31, ' ') + Fill("and a map editor") + "\r\n" +
                           std::string(31, ' ') +
                           "Uploaded By: FERRO Version 2.50 Beta         \r\n");
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
  EXPECT_FALSE(HostFileExists(node.Sub("IN/P.TIC")));
}

// WORK is searched only while it may hold something: a plain file leaves
// nothing there, an archive's FILE_ID.DIZ describes only that archive.
TEST_F(ArchivePipelineTest, EachFileGetsOnlyItsOwnFileIdDiz) {
  Make(
      "printf 'Only the puzzle\\r\\n' > FILE_ID.DIZ && echo game > PUZZLE.EXE && "
      "zip -q ../IN/PUZZLE.ZIP FILE_ID.DIZ PUZZLE.EXE && echo a > ../IN/BEFORE.TXT && "
      "echo b > ../IN/AFTER.TXT");
  Tic("1.TIC", "BEFORE.TXT");
  Tic("2.TIC", "PUZZLE.ZIP");
  Tic("3.TIC", "AFTER.TXT");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string listing = Listing();
  EXPECT_EQ(listing.find("BEFORE.TXT"), 0u) << listing;
  const size_t puzzle = listing.find("PUZZLE.ZIP"), after = listing.find("AFTER.TXT");
  ASSERT_NE(after, std::string::npos) << listing;
  EXPECT_NE(listing.substr(puzzle, after - puzzle).find("Only the puzzle"), std::string::npos)
      << listing;
  EXPECT_NE(listing.substr(0, puzzle).find("From the TIC"), std::string::npos) << listing;
  EXPECT_NE(listing.substr(after).find("From the TIC"), std::string::npos) << listing;
  EXPECT_EQ(Count(r.out, "FILE_ID.DIZ not Found\n"), 2u) << r.out;
  EXPECT_EQ(Count(r.out, "Cleaning Work Directory\n"), 3u) << r.out;
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
}

TEST_F(ArchivePipelineTest, ArjConvertedToZipReplacesTheArrivedFile) {
  node.areas[0].Convert = true;
  node.config.ConvertTo = "ZIP";
  Make(
      "printf 'Tools of the trade\\r\\n' > FILE_ID.DIZ && echo tool > TOOL.EXE && "
      "arj a -y ../IN/TOOLS.ARJ FILE_ID.DIZ TOOL.EXE");
  Tic("T.TIC", "TOOLS.ARJ");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(Has(r.out, "Found File Type of  : ARJ\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Executing " + kAdapters + "/ARJ\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Executing " + kAdapters + "/PKZIP\n")) << r.out;
  EXPECT_EQ(ListDir(node.Sub("IN")), std::vector<std::string>{});
  EXPECT_FALSE(HostFileExists(util.file_path + "/TOOLS.ARJ"));
  Make("mkdir check && unzip -qq '" + util.file_path + "/TOOLS.ZIP' -d check");
  EXPECT_EQ(ListDir(node.Sub("SRC/check")), (std::vector<std::string>{"FILE_ID.DIZ", "TOOL.EXE"}));
  EXPECT_EQ(Listing().substr(0, 12), "TOOLS.ZIP   ");
  EXPECT_TRUE(Has(Listing(), "Tools of the trade")) << Listing();
  EXPECT_TRUE(Has(Log(), "File Name       : TOOLS.ARJ\r\n"));
  EXPECT_TRUE(Has(Log(), "Moving File to  : " + util.file_path + "\\TOOLS.ZIP\r\n")) << Log();
}

TEST_F(ArchivePipelineTest, FerroCmtBecomesTheZipComment) {
  node.areas[0].Convert = true;
  node.config.ConvertTo = "ZIP";
  const std::string comment = "  Received through Ferro\r\n  at 2:250/1\r\n";
  WriteFileBytes(node.Sub("FERRO.CMT"), comment);
  Make("echo one > ONE.TXT && echo 'old comment' | zip -q -z ../IN/NOTE.ZIP ONE.TXT");
  Tic("N.TIC", "NOTE.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(Has(r.out, "\nPlease Wait - Updating ZIP Comment\n")) << r.out;
  std::string zip = ReadFileBytes(util.file_path + "/NOTE.ZIP");
  ASSERT_GT(zip.size(), comment.size() + 22);
  EXPECT_EQ(zip.substr(zip.size() - comment.size()), comment);
  EXPECT_EQ(zip.substr(zip.size() - comment.size() - 22, 4), "PK\x05\x06");
  Make("unzip -tqq '" + util.file_path + "/NOTE.ZIP'");
}

// A downlink checks the CRC of what it gets: after a conversion or a new
// ZIP comment, the forwarded TIC carries the CRC (and, when the TIC had a
// Size line, the size) of the file as sent, and the long names of a file
// that changed its name stay behind.
class RewrittenFileTest : public ArchivePipelineTest {
 protected:
  void SetUp() override {
    ArchivePipelineTest::SetUp();
    for (const char* d : {"OUT", "NETMAIL"}) MakeDirs(node.Sub(d));
    SystemConfig& c = node.config;
    c.OutboundPath = node.Sub("OUT") + "\\";
    c.NetmailPath = node.Sub("NETMAIL") + "\\";
    c.HubMode = true;
    c.ConvertTo = "ZIP";
    node.areas[0].Convert = true;
    node.areas[0].UseAka = ParseAddress("2:250/1");
    node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  }
  // The one TIC written for the downlink.
  std::string OutboundTic() {
    std::vector<std::string> out = ListDir(node.Sub("OUT"));
    return out.size() == 1 ? ReadFileBytes(node.Sub("OUT/" + out[0])) : "";
  }
  std::string CrcOf(const std::string& host_path) {
    Result<uint32_t> crc = FileCrc32(host_path);
    return crc ? Crc32Text(*crc) : "unreadable: " + crc.error().text;
  }
};

TEST_F(RewrittenFileTest, ConvertedFileIsSentWithItsOwnCrcAndSize) {
  Make("echo tool > TOOL.EXE && arj a -y ../IN/DISKTOOL.ARJ TOOL.EXE");
  const std::string arrived_crc = CrcOf(node.Sub("IN/DISKTOOL.ARJ"));
  WriteFileBytes(node.Sub("IN/T.TIC"),
                 "Area FDNUTIL\r\nFile DISKTOOL.ARJ\r\nDesc Tools\r\n"
                 "LDesc Disk tools\r\nLfile disktool.arj\r\n"
                 "From 2:250/100\r\nCrc " +
                     arrived_crc + "\r\nSize 1\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string sent = util.file_path + "/DISKTOOL.ZIP";
  ASSERT_TRUE(HostFileExists(sent)) << r.out;
  std::string tic = OutboundTic();
  EXPECT_TRUE(Has(tic, "File DISKTOOL.ZIP\r\n")) << tic;
  EXPECT_NE(CrcOf(sent), arrived_crc);
  EXPECT_TRUE(Has(tic, "\r\nCRC " + CrcOf(sent) + "\r\nSize " +
                           std::to_string(ReadFileBytes(sent).size()) + "\r\nTo 2:250/200\r\n"))
      << tic;
  EXPECT_TRUE(Has(tic, "Desc Tools\r\nLDesc Disk tools\r\nCRC ")) << tic;
  EXPECT_FALSE(Has(tic, "Lfile")) << tic;  // it named the ARJ
}

TEST_F(RewrittenFileTest, ANewZipCommentGivesANewCrc) {
  WriteFileBytes(node.Sub("FERRO.CMT"), "  Received through Ferro\r\n");
  Make("echo one > ONE.TXT && zip -q ../IN/NOTE.ZIP ONE.TXT");
  const std::string arrived_crc = CrcOf(node.Sub("IN/NOTE.ZIP"));
  WriteFileBytes(node.Sub("IN/N.TIC"),
                 "Area FDNUTIL\r\nFile NOTE.ZIP\r\nDesc Note\r\n"
                 "Lfile note.zip\r\nFrom 2:250/100\r\nCrc " +
                     arrived_crc + "\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string sent = util.file_path + "/NOTE.ZIP";
  std::string tic = OutboundTic();
  EXPECT_NE(CrcOf(sent), arrived_crc);
  EXPECT_TRUE(Has(tic, "\r\nCRC " + CrcOf(sent) + "\r\nTo "))
      << tic;                                          // no Size came in, none goes out
  EXPECT_TRUE(Has(tic, "Lfile note.zip\r\n")) << tic;  // same name: kept
}

TEST_F(RewrittenFileTest, AFileNoStageChangedKeepsTheReceivedCrc) {
  node.areas[0].Convert = false;
  Make("echo one > ONE.TXT && zip -q ../IN/PLAIN.ZIP ONE.TXT");
  WriteFileBytes(node.Sub("IN/P.TIC"),
                 "Area FDNUTIL\r\nFile PLAIN.ZIP\r\nDesc Plain\r\n"
                 "From 2:250/100\r\nCrc 0badc0de\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(OutboundTic(), "\r\nCRC 0badc0de\r\nTo ")) << OutboundTic();
}

TEST_F(ArchivePipelineTest, AnInfectedFileGoesToBadFilesWithItsTic) {
  node.areas[0].Convert = true;
  node.config.ScanFiles = true;
  node.config.VirusScanner = "SCAN /NOMEM";
  Make(
      "echo 'pretend virus' > TROJAN.COM && sigtool --md5 TROJAN.COM > test.hdb && "
      "zip -q ../IN/FREEBIE.ZIP TROJAN.COM");
  Tic("F.TIC", "FREEBIE.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(Has(r.out, "Scanning for Viruses..\n")) << r.out;
  EXPECT_TRUE(Has(r.out,
                  "<> ALERT! <> ALERT! <>\n"
                  "Possible Virus Infection - Moving File to Bad File Area\n"))
      << r.out;
  EXPECT_EQ(ListDir(node.Sub("BAD")), (std::vector<std::string>{"F.TIC", "FREEBIE.ZIP"}));
  EXPECT_TRUE(ListDir(node.Sub("IN")).empty());
  EXPECT_TRUE(ListDir(util.file_path).empty());
  EXPECT_FALSE(HostFileExists(util.listing_file));
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
  EXPECT_TRUE(Has(Log(),
                  "Scanning...\r\n<> ALERT! <> ALERT! <>\r\n"
                  "Possible Virus Infection - Moving File Bad File Area\r\n"
                  "Virus Found     : FREEBIE.ZIP - TROJAN.COM.UNOFFICIAL in TROJAN.COM\r\n"))
      << Log();
}

TEST_F(ArchivePipelineTest, ACleanFilePassesTheScanner) {
  node.config.ScanFiles = true;
  node.config.VirusScanner = "SCAN";
  node.areas[0].Convert = true;
  Make(
      "echo 'pretend virus' > TROJAN.COM && sigtool --md5 TROJAN.COM > test.hdb && "
      "echo fine > FINE.TXT && zip -q ../IN/FINE.ZIP FINE.TXT");
  Tic("C.TIC", "FINE.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(Has(r.out, "ALERT")) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/FINE.ZIP"));
}

TEST_F(ArchivePipelineTest, BadArchivesFallBackToTheTicAndNothingLeavesWork) {
  node.areas[0].Convert = true;
  node.config.ConvertTo = "ZIP";
  WriteFileBytes(node.Sub("IN/TINY.ZIP"), "PK\x03\x04");
  WriteFileBytes(node.Sub("IN/BROKEN.ZIP"), "PK\x03\x04" + std::string(300, 'z'));
  Make("cp '" + kFixtures + "/PATHS.ZIP' ../IN/");
  Tic("1.TIC", "TINY.ZIP");
  Tic("2.TIC", "BROKEN.ZIP");
  Tic("3.TIC", "PATHS.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // The 4-byte file is no archive: copied to WORK and packed on its own.
  EXPECT_TRUE(HostFileExists(util.file_path + "/TINY.ZIP"));
  // The damaged one is moved as it came, with the TIC's description.
  EXPECT_EQ(ReadFileBytes(util.file_path + "/BROKEN.ZIP"), "PK\x03\x04" + std::string(300, 'z'));
  EXPECT_TRUE(Has(Listing(), "BROKEN.ZIP  ")) << Listing();
  EXPECT_TRUE(Has(Listing(), "From the TIC")) << Listing();
  // The one with paths kept its members inside WORK.
  EXPECT_TRUE(HostFileExists(util.file_path + "/PATHS.ZIP"));
  EXPECT_TRUE(Has(Listing(), "From a subdirectory")) << Listing();
  EXPECT_FALSE(HostFileExists(node.Sub("ESCAPED.TXT")));
  EXPECT_FALSE(HostFileExists(node.Sub("../ESCAPED.TXT")));
  EXPECT_FALSE(HostFileExists("/tmp/ABSOLUTE.TXT"));
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
  EXPECT_TRUE(ListDir(node.Sub("IN")).empty()) << ListDir(node.Sub("IN")).size();
}

TEST_F(ArchivePipelineTest, WithoutTiccompDatTheRunEndsAtTheFirstArchive) {
  std::remove(node.Sub("TICCOMP.DAT").c_str());
  Make("echo x > X.TXT && zip -q ../IN/X.ZIP X.TXT");
  Tic("X.TIC", "X.ZIP");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.out, "TICCOMP.DAT Does not exist!\n")) << r.out;
  EXPECT_TRUE(HostFileExists(node.Sub("IN/X.ZIP")));
  EXPECT_TRUE(HostFileExists(node.Sub("IN/X.TIC")));
}

// With scanning on, every file is scanned, in every area: an area without
// Convert scans a plain file as it is and an archive unpacked whole.
class ScanEveryFileTest : public ArchivePipelineTest {
 protected:
  void SetUp() override {
    ArchivePipelineTest::SetUp();
    for (const char* d : {"OUT", "NETMAIL"}) MakeDirs(node.Sub(d));
    SystemConfig& c = node.config;
    c.OutboundPath = node.Sub("OUT") + "\\";
    c.NetmailPath = node.Sub("NETMAIL") + "\\";
    c.HubMode = true;
    c.ScanFiles = true;
    c.VirusScanner = "SCAN";
    node.areas[0].Convert = false;
    node.areas[0].UseAka = ParseAddress("2:250/1");
    node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
    Make("echo 'pretend virus' > TROJAN.COM && sigtool --md5 TROJAN.COM > test.hdb");
  }
};

TEST_F(ScanEveryFileTest, InfectedPlainFilesAndArchivesOfAnAreaWithoutConvertGoToBadFiles) {
  // HIDDEN.ZIP hides it behind a leading dot, PAIR.ZIP under the name of a
  // clean member in another directory.
  Make(
      "cp TROJAN.COM ../IN/ && zip -q ../IN/FREEBIE.ZIP TROJAN.COM && "
      "mkdir -p h a b && cp TROJAN.COM h/.TROJAN.COM && (cd h && zip -q ../../IN/HIDDEN.ZIP "
      ".TROJAN.COM) && cp TROJAN.COM a/ && echo clean > b/TROJAN.COM && "
      "zip -q ../IN/PAIR.ZIP a/TROJAN.COM b/TROJAN.COM && "
      "printf 'A clean game\\r\\n' > FILE_ID.DIZ && echo fine > GAME.EXE && "
      "zip -q ../IN/CLEAN.ZIP FILE_ID.DIZ GAME.EXE");
  Tic("1.TIC", "TROJAN.COM");
  Tic("2.TIC", "FREEBIE.ZIP");
  Tic("3.TIC", "CLEAN.ZIP");
  Tic("4.TIC", "HIDDEN.ZIP");
  Tic("5.TIC", "PAIR.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_EQ(ListDir(node.Sub("BAD")),
            (std::vector<std::string>{"1.TIC", "2.TIC", "4.TIC", "5.TIC", "FREEBIE.ZIP",
                                      "HIDDEN.ZIP", "PAIR.ZIP", "TROJAN.COM"}));
  EXPECT_TRUE(HostFileExists(util.file_path + "/CLEAN.ZIP"));
  EXPECT_FALSE(HostFileExists(util.file_path + "/TROJAN.COM"));
  EXPECT_FALSE(HostFileExists(util.file_path + "/FREEBIE.ZIP"));
  // The clean archive was unpacked whole for the scan: its FILE_ID.DIZ
  // describes it.
  EXPECT_TRUE(Has(Listing(), "A clean game")) << Listing();
  EXPECT_TRUE(Has(r.out, "Found File Type of  : PKZIP\n")) << r.out;
  // Only the clean file goes on to the downlink.
  std::vector<std::string> out = ListDir(node.Sub("OUT"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(Has(ReadFileBytes(node.Sub("OUT/" + out[0])), "File CLEAN.ZIP\r\n"));
  EXPECT_TRUE(ListDir(node.Sub("IN")).empty());
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
  // The plain file is its own finding; an archive's names its member, the
  // hidden one under the name the unpack gave it.
  const std::string found = "Virus Found     : ";
  for (const char* line : {"TROJAN.COM - TROJAN.COM.UNOFFICIAL\r\n",
                           "FREEBIE.ZIP - TROJAN.COM.UNOFFICIAL in TROJAN.COM\r\n",
                           "HIDDEN.ZIP - TROJAN.COM.UNOFFICIAL in _.TROJAN.COM\r\n"})
    EXPECT_TRUE(Has(Log(), found + line)) << Log();
}

// What cannot be scanned is not imported: file and TIC go to HOLD, the
// reason after the classic line.
struct UnscannableCase {
  const char* what;
  const char* scanner;  // VirusScanner
  const char* file;
  std::string lines;  // console lines after "Scanning for Viruses.." or the file's name
};

void PrintTo(const UnscannableCase& c, std::ostream* os) { *os << c.what; }

class UnscannableTest : public ArchivePipelineTest,
                        public ::testing::WithParamInterface<UnscannableCase> {};

TEST_P(UnscannableTest, FileAndTicGoToHoldWithTheReason) {
  const UnscannableCase& c = GetParam();
  node.config.ScanFiles = true;
  node.config.VirusScanner = c.scanner;
  MakeDirs(node.Sub("BIN"));
  WriteFileBytes(node.Sub("BIN/SELFKILL"), "#!/bin/sh\nkill -KILL $$\n");
  ::chmod(node.Sub("BIN/SELFKILL").c_str(), 0755);
  WriteFileBytes(node.Sub("IN/README.TXT"), "plain text\r\n");
  WriteFileBytes(node.Sub("IN/BROKEN.ZIP"), "PK\x03\x04" + std::string(300, 'z'));
  Tic("R.TIC", c.file);
  node.WriteDataFiles();
  const char* path = std::getenv("PATH");
  RunResult r = node.Run(
      {}, "2026-03-07 14:05:09",
      {"PATH=" + node.Sub("BIN") + ":" + kAdapters + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  std::string console = c.lines + "Moving to Temp Directory for Sysop Review\n";
  std::string log = console;
  for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos; at += 2)
    log.replace(at, 1, "\r\n");
  EXPECT_TRUE(Has(r.out, console)) << r.out;
  EXPECT_TRUE(Has(Log(), log)) << Log();
  std::vector<std::string> held = {"R.TIC", c.file};
  std::sort(held.begin(), held.end());
  EXPECT_EQ(ListDir(node.Sub("HOLD")), held);
  EXPECT_TRUE(ListDir(util.file_path).empty());
  EXPECT_FALSE(HostFileExists(util.listing_file));
  EXPECT_EQ(ListDir(node.Sub("IN")),
            (std::vector<std::string>{std::string(c.file) == "README.TXT" ? "BROKEN.ZIP"
                                                                          : "README.TXT"}));
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, UnscannableTest,
    ::testing::Values(
        UnscannableCase{"missing scanner", "NOSCAN /ALL", "README.TXT",
                        "Error Loading Virus Scanner - 512\n"
                        "Not Scanned     : README.TXT - NOSCAN was not found\n"},
        UnscannableCase{"scanner killed by a signal", "SELFKILL", "README.TXT",
                        "Error Loading Virus Scanner - 265\n"
                        "Not Scanned     : README.TXT - SELFKILL was ended by signal 9\n"},
        UnscannableCase{"archive that does not unpack", "SCAN", "BROKEN.ZIP",
                        "Not Scanned     : BROKEN.ZIP - it could not be unpacked: PKUNZIP "
                        "ended with exit code 9\n"}),
    [](const ::testing::TestParamInfo<UnscannableCase>& tested) {
      std::string name;
      for (const char* p = tested.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// A process that is gone, or of which only the zombie is left; a killed
// process may take a moment to go.
bool ProcessGone(const std::string& pid) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t close = line.rfind(')');
    if (close != std::string::npos && line.compare(close + 2, 1, "Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The bounds of ferro.toml's [limits] over a hanging program and an
// archive that unpacks to far more than it holds.
class ProgramBoundsTest : public ArchivePipelineTest {
 protected:
  void SetUp() override {
    ArchivePipelineTest::SetUp();
    MakeDirs(node.Sub("BIN"));
    WriteFileBytes(node.Sub("BIN/HANG"),
                   "#!/bin/sh\necho $$ >> '" + node.Sub("HANG.PIDS") + "'\nexec sleep 60\n");
    ::chmod(node.Sub("BIN/HANG").c_str(), 0755);
  }
  RunResult RunWithBin() {
    node.WriteDataFiles();
    const char* path = std::getenv("PATH");
    return node.Run(
        {}, "2026-03-07 14:05:09",
        {"PATH=" + node.Sub("BIN") + ":" + kAdapters + ":" + (path ? path : "/usr/bin:/bin")});
  }
  std::vector<std::string> Hold() const { return ListDir(node.Sub("HOLD")); }
};

TEST_F(ProgramBoundsTest, AHangingScannerOrUnpackerIsStoppedAtTheTimeLimit) {
  WriteFileBytes(node.Sub("ferro.toml"), "[limits]\nprogram_seconds = 1\n");
  ArchiverCommands commands = DefaultArchiverCommands();
  commands.lines[kZipDecompress] = "HANG -o";
  WriteFileBytes(node.Sub("TICCOMP.DAT"), AsBytes(EncodeArchiverCommands(commands)));
  node.config.ScanFiles = true;
  node.config.VirusScanner = "HANG /ALL";
  WriteFileBytes(node.Sub("IN/README.TXT"), "plain text\r\n");
  Make("echo x > X.TXT && zip -q ../IN/GAME.ZIP X.TXT");
  Tic("1.TIC", "README.TXT");
  Tic("2.TIC", "GAME.ZIP");
  RunResult r = RunWithBin();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // The scanner over the plain file, the unpacker of the archive.
  EXPECT_TRUE(Has(r.out,
                  "Error Loading Virus Scanner - 1792\n"
                  "Program Stopped : README.TXT - HANG ran past its time limit of 1 second\n"
                  "Moving to Temp Directory for Sysop Review\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Found File Type of  : PKZIP\n")) << r.out;
  EXPECT_TRUE(Has(Log(),
                  "Program Stopped : GAME.ZIP - HANG ran past its time limit of 1 second\r\n"
                  "Moving to Temp Directory for Sysop Review\r\n"))
      << Log();
  EXPECT_EQ(Hold(), (std::vector<std::string>{"1.TIC", "2.TIC", "GAME.ZIP", "README.TXT"}));
  EXPECT_TRUE(ListDir(node.Sub("IN")).empty());
  EXPECT_TRUE(ListDir(util.file_path).empty());
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
  std::istringstream pids(ReadFileBytes(node.Sub("HANG.PIDS")));
  int count = 0;
  for (std::string pid; std::getline(pids, pid); ++count) EXPECT_TRUE(ProcessGone(pid)) << pid;
  EXPECT_EQ(count, 2);
}

// An archive bomb: megabytes of zeros in a few kilobytes. As a member to
// scan, or as the FILE_ID.DIZ of an area that only reads descriptions, its
// unpack is stopped at the bound and the file held.
TEST_F(ProgramBoundsTest, AnUnpackThatOutgrowsItsBoundIsStopped) {
  WriteFileBytes(node.Sub("ferro.toml"), "[limits]\nunpack_megabytes = 1\n");
  node.config.VirusScanner = "SCAN";
  Make(
      "head -c 20000000 /dev/zero > BIG.DAT && zip -q ../IN/BOMB.ZIP BIG.DAT && "
      "mv BIG.DAT FILE_ID.DIZ && zip -q ../IN/DIZBOMB.ZIP FILE_ID.DIZ && rm FILE_ID.DIZ");
  Tic("1.TIC", "DIZBOMB.ZIP");
  RunResult r = RunWithBin();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  node.config.ScanFiles = true;
  Tic("2.TIC", "BOMB.ZIP");
  RunResult scanned = RunWithBin();
  ASSERT_EQ(scanned.exit_code, 0) << scanned.out << scanned.err;

  EXPECT_TRUE(Has(r.out,
                  "Program Stopped : DIZBOMB.ZIP - PKUNZIP unpacked more than 1048576 "
                  "bytes into WORK\nMoving to Temp Directory for Sysop Review\n"))
      << r.out;
  EXPECT_TRUE(Has(scanned.out,
                  "Program Stopped : BOMB.ZIP - PKUNZIP unpacked more than 1048576 "
                  "bytes into WORK\nMoving to Temp Directory for Sysop Review\n"))
      << scanned.out;
  EXPECT_FALSE(Has(scanned.out, "Scanning for Viruses")) << scanned.out;
  EXPECT_EQ(Hold(), (std::vector<std::string>{"1.TIC", "2.TIC", "BOMB.ZIP", "DIZBOMB.ZIP"}));
  EXPECT_TRUE(ListDir(util.file_path).empty());
  EXPECT_TRUE(ListDir(node.Sub("WORK")).empty());
}

// A FILE_ID.DIZ is another node's text: NUL, ESC and other control bytes
// never reach the listing, and only its first kilobytes are read.
TEST_F(ArchivePipelineTest, ControlBytesOfAFileIdDizNeverReachTheListing) {
  WriteFileBytes(
      node.Sub("SRC/FILE_ID.DIZ"),
      std::string("Great\0game\x1b[2J with\x07 bells\r\n", 29) + std::string(20000, '\0'));
  Make("echo game > GAME.EXE && zip -q ../IN/GAME.ZIP FILE_ID.DIZ GAME.EXE");
  Tic("G.TIC", "GAME.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  std::string listing = Listing();
  EXPECT_TRUE(Has(listing, " 03-07-26 " + Fill("Great.game [2J with. bells") + "\r\n" +
                               std::string(31, ' ') + std::string(44, '.') + " \r\n"))
      << listing;
  for (size_t i = 0; i < listing.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(listing[i]);
    if (c == '\r' || c == '\n') continue;
    EXPECT_GE(c, 32) << "byte " << i;
  }
  // 8 KB read: the NUL bytes kept fill the twenty lines of a description.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 21) << listing;
}

}  // namespace
