// Whole-program runs of the TIC import on a node with a small TriBBS tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "common/fido_address.h"
#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

namespace {

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"IN", "OUT", "BAD", "PASS"}) MakeDirs(node.Sub(d));
    util = bbs.AddArea("Utilities", "UTIL", true);
    games = bbs.AddArea("Games", "GAMES", false);
    bbs.Write({41});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    c.InboundPath = node.Sub("IN") + "\\";
    c.OutboundPath = node.Sub("OUT") + "\\";
    c.BadFilesPath = node.Sub("BAD") + "\\";
    c.PassThroughPath = node.Sub("PASS") + "\\";
    c.LogFile = "FERRO.LOG";
    c.BulletinFile = "BULLETIN.TXT";
    c.ReportConference = 1;
    node.areas = {MakeArea("FDNUTIL", 1), MakeArea("FDNGAMES", 2), MakeArea("PASSTHRU", 0)};
    node.nodes = {MakeNode("2:250/100", "")};  // the sender of the TICs
  }

  void Tic(const std::string& name, const std::string& area, const std::string& file,
           const std::string& extra = "") {
    WriteFileBytes(In(name), "Area " + area + "\r\nFile " + file + "\r\nDesc The file " + file +
                                 "\r\nFrom 2:250/100\r\nOrigin 2:250/1\r\n" + extra);
  }
  std::string In(const std::string& name) const { return node.Sub("IN/" + name); }
  std::string Log() const { return ReadFileBytes(node.Sub("FERRO.LOG")); }
  RunResult Run() {
    node.WriteDataFiles();
    return node.Run({});
  }

  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
  BbsFileArea util, games;
};

TEST_F(ImportTest, ImportsIntoABbsAreaWithIndexMessageAndBulletin) {
  WriteFileBytes(In("FOO.ZIP"), "zipbytes!");
  Tic("A.TIC", "fdnutil", "foo.zip");
  WriteFileBytes(util.index_file, std::string("\x07\x00"
                                              "ALPHA.ZIP\0\0\0\0",
                                              15) +
                                      std::string("\x09\x00"
                                                  "GAMMA.ZIP\0\0\0\0",
                                                  15));
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_FALSE(HostFileExists(In("A.TIC")));
  EXPECT_FALSE(HostFileExists(In("FOO.ZIP")));
  EXPECT_EQ(ReadFileBytes(util.file_path + "/FOO.ZIP"), "zipbytes!");

  const std::string desc = "The file foo.zip" + std::string(29, ' ');
  EXPECT_EQ(ReadFileBytes(util.listing_file),
            "FOO.ZIP             9 03-07-26 " + desc + "\r\n" + std::string(31, ' ') +
                "Uploaded By: FERRO Version 2.50 Beta         \r\n");

  EXPECT_EQ(ReadFileBytes(util.index_file), std::string("\x07\x00"
                                                        "ALPHA.ZIP\0\0\0\0",
                                                        15) +
                                                std::string("\x00\x00"
                                                            "FOO.ZIP     \0",
                                                            15) +
                                                std::string("\x09\x00"
                                                            "GAMMA.ZIP\0\0\0\0",
                                                            15));

  std::string text = ReadFileBytes(bbs.mwork() + "/M0001.TXT");
  std::string want_text = " FOO.ZIP     " + std::string(28, ' ') + desc +
                          "\r \r \rFerro 2.50 Beta 7\rCopyright (C) The Ferro Developers\r " +
                          std::string(1, '\0');
  EXPECT_EQ(text, want_text);
  std::string hdr = ReadFileBytes(bbs.mwork() + "/M0001.HDR");
  ASSERT_EQ(hdr.size(), 1024u);
  EXPECT_EQ(CText(hdr, 0), "Ferro");
  EXPECT_EQ(CText(hdr, 61), "All");
  EXPECT_EQ(CText(hdr, 122), "New Files");
  EXPECT_EQ(U32(hdr, 295), 0u);
  EXPECT_EQ(U32(hdr, 299), want_text.size());
  EXPECT_EQ(U32(hdr, 303), 42u);
  EXPECT_EQ(U32(hdr, 315), 20507u);
  std::string mconf = ReadFileBytes(bbs.mwork() + "/MCONF.DAT");
  EXPECT_EQ(U32(mconf, 47), 42u);
  EXPECT_EQ(mconf.substr(0, 47), std::string(47, '\x33'));  // TriBBS's bytes kept
  EXPECT_EQ(mconf.substr(51), std::string(1024 - 51, '\x33'));

  std::string bulletin = ReadFileBytes(node.Sub("BULLETIN.TXT"));
  EXPECT_NE(bulletin.find("\xB3 FDNUTIL" + std::string(23, ' ') + std::string(7, ' ') +
                          "       1   \xB3\r\n"),
            std::string::npos)
      << bulletin;

  std::string log = Log();
  for (const char* line :
       {"Processing TIC Files at 02:05:09 PM on 03/07/26\r\n", "Found           : A.TIC\r\n",
        "Processing Area : FDNUTIL\r\n", "File Name       : FOO.ZIP\r\n",
        "Finished at 02:05:09 PM on 03/07/26\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_NE(log.find("Moving File to  : " + util.file_path + "\\FOO.ZIP\r\n"), std::string::npos)
      << log;
}

TEST_F(ImportTest, PassThroughAreaWritesFilesLst) {
  WriteFileBytes(In("P.ARJ"), "p");
  Tic("P.TIC", "PASSTHRU", "P.ARJ");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(HostFileExists(node.Sub("PASS/P.ARJ")));
  std::string lst = ReadFileBytes(node.Sub("PASS/FILES.LST"));
  EXPECT_EQ(lst.substr(0, 31), "P.ARJ               1 03-07-26 ");
  EXPECT_FALSE(HostFileExists(In("P.TIC")));
}

TEST_F(ImportTest, UnknownAreaGoesToHold) {
  WriteFileBytes(In("X.ZIP"), "x");
  Tic("X.TIC", "NOSUCH", "X.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/X.ZIP")));
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/X.TIC")));
  EXPECT_EQ(ListDir(node.Sub("IN")).size(), 0u);
  EXPECT_NE(Log().find("Area Not Found : NOSUCH\r\nMoving to Temp Directory for Sysop Review\r\n"),
            std::string::npos);
  // Nothing was found, so nothing is posted.
  EXPECT_EQ(ReadFileBytes(bbs.mwork() + "/M0001.HDR"), "");
}

TEST_F(ImportTest, SenderChecksLeaveTicAndFileWhereTheyAre) {
  node.areas[0].FromAka = ParseAddress("2:250/99");
  node.nodes = {MakeNode("2:250/100", "SeCrEt")};
  WriteFileBytes(In("A.ZIP"), "a");
  WriteFileBytes(In("B.ZIP"), "b");
  WriteFileBytes(In("C.ZIP"), "c");
  Tic("A.TIC", "FDNUTIL", "A.ZIP", "Pw secret\r\n");   // not from the hub
  Tic("B.TIC", "FDNGAMES", "B.ZIP", "Pw wrong\r\n");   // wrong password
  Tic("C.TIC", "FDNGAMES", "C.ZIP", "Pw SECRET\r\n");  // case does not count
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const char* f : {"A.TIC", "A.ZIP", "B.TIC", "B.ZIP"})
    EXPECT_TRUE(HostFileExists(In(f))) << f;
  EXPECT_TRUE(HostFileExists(games.file_path + "/C.ZIP"));
  std::string log = Log();
  EXPECT_NE(log.find("Not From Hub - Listed from : 2:250/100.0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Wrong Password  : B.TIC"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_EQ(r.out.find("Not From Hub"), std::string::npos);
}

TEST_F(ImportTest, HubCheckComparesTheFullAddress) {
  node.areas[0].FromAka = ParseAddress("2:250/100");
  node.config.ReportConference = 0;
  struct Case {
    const char* file;
    const char* from;
    bool accepted;
  } cases[] = {{"A.ZIP", "2:250/100", true},
               {"B.ZIP", "2:250/100.0", true},
               {"C.ZIP", "2:250/100.1", false},
               {"D.ZIP", "2:250/101", false}};
  for (const Case& c : cases) {
    WriteFileBytes(In(c.file), c.file);
    WriteFileBytes(In(std::string(c.file, 1) + ".TIC"),
                   std::string("Area FDNUTIL\r\nFile ") + c.file + "\r\nFrom " + c.from + "\r\n");
  }
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const Case& c : cases)
    EXPECT_EQ(HostFileExists(util.file_path + "/" + c.file), c.accepted) << c.from;
  std::string log = Log();
  EXPECT_NE(log.find("Not From Hub - Listed from : 2:250/100.1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Not From Hub - Listed from : 2:250/101.0\r\n"), std::string::npos) << log;
  // ReportConference 0: files were imported, but no message is posted.
  EXPECT_EQ(ReadFileBytes(bbs.mwork() + "/M0001.HDR"), "");
}

// A fresh orphan waits, with or without KillOrphanTics, and writes no magic
// line while it waits; with orphan_hours 0 it is killed on first sight, as
// the classic processor kills it, with its magic line.
TEST_F(ImportTest, OrphanTicStaysOrIsKilled) {
  node.config.MagicFile = node.Sub("MAGIC.LST");
  for (bool kill : {false, true}) {
    node.config.KillOrphanTics = kill;
    Tic("O.TIC", "FDNUTIL", "MISSING.ZIP", "Magic GONE\r\n");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(HostFileExists(In("O.TIC")));
    EXPECT_NE(r.out.find("Waiting For File: O.TIC - MISSING.ZIP has not arrived since "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Log().find("Updating Magic File Names"), std::string::npos);
  }
  WriteFileBytes(node.Sub("ferro.toml"), "[receipt]\norphan_hours = 0\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(HostFileExists(In("O.TIC")));
  EXPECT_NE(Log().find("Updating Magic File Names"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(node.Sub("MAGIC.LST")),
            "GONE           " + util.file_path + "\\MISSING.ZIP\r\n");
}

TEST_F(ImportTest, BaseNameSearchFindsTheFileButNeverAnotherTic) {
  WriteFileBytes(In("FOO.ARJ"), "arj");
  Tic("FOO.TIC", "FDNUTIL", "FOO.ZIP");
  Tic("BAR.TIC", "FDNUTIL", "BAR.ZIP");  // only BAR.TIC has that base name
  Tic("W.TIC", "FDNUTIL", "*.ZIP");
  node.config.KillOrphanTics = false;
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(util.file_path + "/FOO.ARJ"), "arj");
  EXPECT_FALSE(HostFileExists(In("FOO.TIC")));
  EXPECT_TRUE(HostFileExists(In("BAR.TIC")));
  EXPECT_TRUE(HostFileExists(In("W.TIC")));
}

TEST_F(ImportTest, ReplacesDeletesMatchingFilesButNeverEverything) {
  node.config.HonorReplace = true;
  node.areas[0].FromAka = ParseAddress("2:250/100");  // the hub: its Replaces lines count
  for (const char* f : {"OLD1.ZIP", "OLDER.ZIP", "KEEP.ZIP"})
    WriteFileBytes(util.file_path + "/" + f, "old");
  // Their entries go with the files; KEEP.ZIP's, with its second line, stays.
  WriteFileBytes(util.listing_file,
                 "OLD1.ZIP           3  03-01-26 The first\r\n"
                 "                               of two lines\r\n"
                 "KEEP.ZIP           3  03-01-26 Kept\r\n"
                 "                               also kept\r\n"
                 "older.zip          3  03-01-26 The older\r\n");
  WriteFileBytes(In("NEW.ZIP"), "n");
  WriteFileBytes(In("ALL.ZIP"), "a");
  Tic("A.TIC", "FDNUTIL", "NEW.ZIP", "Replaces old*.zip\r\n");
  Tic("B.TIC", "FDNUTIL", "ALL.ZIP", "Replaces ????????.???\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(HostFileExists(util.file_path + "/OLD1.ZIP"));
  EXPECT_FALSE(HostFileExists(util.file_path + "/OLDER.ZIP"));
  EXPECT_TRUE(HostFileExists(util.file_path + "/KEEP.ZIP"));
  EXPECT_TRUE(HostFileExists(util.file_path + "/NEW.ZIP"));
  EXPECT_TRUE(HostFileExists(util.file_path + "/ALL.ZIP"));
  EXPECT_NE(Log().find("Honoring Replace: old*.zip\r\n"), std::string::npos);
  const std::string listing = ReadFileBytes(util.listing_file);
  const std::string kept =
      "KEEP.ZIP           3  03-01-26 Kept\r\n                               also kept\r\n";
  EXPECT_EQ(listing.substr(0, kept.size()), kept) << listing;
  EXPECT_EQ(listing.find("OLD1.ZIP"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("of two lines"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("older.zip"), std::string::npos) << listing;
  EXPECT_NE(listing.find("NEW.ZIP"), std::string::npos) << listing;
}

// Only the area's hub replaces files: an area without one honours no
// Replaces line, and a pattern that begins with "*" is never honoured.
TEST_F(ImportTest, ReplacesComeOnlyFromTheHubAndNeverStartWithAWildcard) {
  node.config.HonorReplace = true;
  WriteFileBytes(util.file_path + "/OLD1.ZIP", "old");
  WriteFileBytes(In("NEW.ZIP"), "n");
  Tic("A.TIC", "FDNUTIL", "NEW.ZIP", "Replaces OLD1.ZIP\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/OLD1.ZIP"));
  EXPECT_NE(Log().find("Replace Ignored : OLD1.ZIP - the area has no hub (From AKA) to "
                       "replace its files\r\n"),
            std::string::npos)
      << Log();

  node.areas[0].FromAka = ParseAddress("2:250/100");
  WriteFileBytes(In("NEXT.ZIP"), "n");
  Tic("B.TIC", "FDNUTIL", "NEXT.ZIP", "Replaces *1.ZIP\r\n");
  r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(HostFileExists(util.file_path + "/OLD1.ZIP"));
  EXPECT_NE(r.out.find("Replace Ignored : *1.ZIP - it begins with a wildcard\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Honoring Replace"), std::string::npos) << r.out;
}

TEST_F(ImportTest, CollisionWithoutOverwriteGoesToHold) {
  WriteFileBytes(util.file_path + "/SAME.ZIP", "already here");
  WriteFileBytes(In("SAME.ZIP"), "new one");
  Tic("S.TIC", "FDNUTIL", "SAME.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(util.file_path + "/SAME.ZIP"), "already here");
  EXPECT_EQ(ReadFileBytes(node.Sub("HOLD/SAME.ZIP")), "new one");
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/S.TIC")));
  EXPECT_FALSE(HostFileExists(util.listing_file));
  EXPECT_NE(Log().find("File Already Exists in Specified Destination\r\n"
                       "Moving to Temp Directory for Sysop Review\r\n"),
            std::string::npos);
}

TEST_F(ImportTest, TwoTicsForOneAreaAreCountedTogether) {
  WriteFileBytes(In("ONE.ZIP"), "1");
  WriteFileBytes(In("TWO.ZIP"), "2");
  WriteFileBytes(In("G.ZIP"), "g");
  Tic("1.TIC", "FDNUTIL", "ONE.ZIP");
  Tic("2.TIC", "FDNGAMES", "G.ZIP");
  Tic("3.TIC", "FDNUTIL", "TWO.ZIP");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string bulletin = ReadFileBytes(node.Sub("BULLETIN.TXT"));
  size_t util_row = bulletin.find(" FDNUTIL ");
  size_t games_row = bulletin.find(" FDNGAMES ");
  ASSERT_NE(util_row, std::string::npos) << bulletin;
  ASSERT_NE(games_row, std::string::npos);
  EXPECT_LT(util_row, games_row);
  EXPECT_EQ(bulletin.substr(util_row + 38, 8), "       2");
  EXPECT_EQ(bulletin.substr(games_row + 38, 8), "       1");
  // The index sorts both in.
  std::string idx = ReadFileBytes(util.index_file);
  ASSERT_EQ(idx.size(), 30u);
  EXPECT_EQ(idx.substr(2, 7), "ONE.ZIP");
  EXPECT_EQ(idx.substr(17, 7), "TWO.ZIP");
}

// A run writes an area's index once for all its imports; the index, the
// listing and the lines told must be those of importing the files one run
// at a time.
TEST_F(ImportTest, ImportsOfOneRunIndexAsImportsOfOneRunEach) {
  const std::string old_index = std::string(
                                    "\x07\x00"
                                    "BETA.ZIP\0\0\0\0\0",
                                    15) +
                                std::string(
                                    "\x08\x00"
                                    "DELTA.ZIP\0\0\0\0",
                                    15) +
                                std::string(
                                    "\x09\x00"
                                    "DELTA.ZIP\0\0\0\0",
                                    15) +
                                std::string(
                                    "\x0a\x00"
                                    "OMEGA.ZIP\0\0\0\0",
                                    15);
  const std::string old_listing = "BETA.ZIP          100  03-01-26 An old file\r\n";
  // After every entry, a name the index holds twice already, before every
  // entry, between two, the last name, between two again: in TIC order.
  const std::vector<std::string> files = {"ZULU.ZIP",    "DELTA.ZIP", "ALPHA.ZIP",
                                          "CHARLIE.ZIP", "OMEGA.ZIP", "ECHO.ZIP"};
  auto lay_out = [&] {
    WriteFileBytes(util.index_file, old_index);
    WriteFileBytes(util.listing_file, old_listing);
  };
  auto tic = [&](size_t i) {
    WriteFileBytes(In(files[i]), "bytes of " + files[i]);
    Tic(std::to_string(i + 1) + ".TIC", "FDNUTIL", files[i]);
  };
  auto updating_lines = [](const std::string& out) {
    int n = 0;
    for (size_t at = out.find("Updating File List\nUpdating Indexes\n\n"); at != std::string::npos;
         at = out.find("Updating File List\nUpdating Indexes\n\n", at + 1))
      ++n;
    return n;
  };

  lay_out();
  for (size_t i = 0; i < files.size(); ++i) tic(i);
  RunResult together = Run();
  ASSERT_EQ(together.exit_code, 0) << together.out;
  EXPECT_EQ(updating_lines(together.out), int(files.size())) << together.out;
  const std::string index_together = ReadFileBytes(util.index_file);
  const std::string listing_together = ReadFileBytes(util.listing_file);
  EXPECT_EQ(index_together.size(), old_index.size() + 15 * files.size());

  for (const std::string& f : files) ::unlink((util.file_path + "/" + f).c_str());
  lay_out();
  for (size_t i = 0; i < files.size(); ++i) {
    tic(i);
    RunResult alone = Run();
    ASSERT_EQ(alone.exit_code, 0) << alone.out;
    EXPECT_EQ(updating_lines(alone.out), 1) << alone.out;
  }
  EXPECT_EQ(ReadFileBytes(util.index_file), index_together);
  EXPECT_EQ(ReadFileBytes(util.listing_file), listing_together);
  EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
}

// A long run writes what it gathered every thousand entries, and the rest
// at its end: every file is indexed once, in order.
TEST_F(ImportTest, ALongRunIndexesEveryFileOnceInOrder) {
  const int count = 1003;
  WriteFileBytes(util.index_file, std::string("\x07\x00"
                                              "F1500.ZIP\0\0\0\0",
                                              15));
  for (int i = count - 1; i >= 0; --i) {
    const std::string file = "F" + std::to_string(1000 + i) + ".ZIP";
    WriteFileBytes(In(file), "f");
    Tic("T" + std::to_string(10000 - i) + ".TIC", "FDNUTIL", file);
  }
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  const std::string index = ReadFileBytes(util.index_file);
  ASSERT_EQ(index.size(), 15u * (count + 1));
  std::string want;
  for (int i = 0; i < count; ++i) {
    if (i == 500)
      want += std::string(
          "\x07\x00"
          "F1500.ZIP\0\0\0\0",
          15);  // before the new one
    want += std::string(2, '\0') + "F" + std::to_string(1000 + i) + ".ZIP   " + '\0';
  }
  EXPECT_TRUE(index == want);
  EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
}

TEST_F(ImportTest, WildcardAreaNameCatchesTheRest) {
  node.areas = {MakeArea("FDN*", 2), MakeArea("FDNUTIL", 1)};
  WriteFileBytes(In("Z.ZIP"), "z");
  Tic("Z.TIC", "FDNUTIL", "Z.ZIP");
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_TRUE(HostFileExists(games.file_path + "/Z.ZIP"));
}

TEST_F(ImportTest, EmptyInboundWritesOnlyTheFrame) {
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string log = Log();
  EXPECT_NE(log.find("Processing TIC Files at"), std::string::npos);
  EXPECT_NE(log.find("Finished at"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(bbs.mwork() + "/M0001.HDR"), "");
  EXPECT_FALSE(HostFileExists(bbs.mwork() + "/M0001.TXT"));
}

TEST_F(ImportTest, BadInputNeverLosesAFile) {
  // A binary TIC with a path in its File line for an area whose directory
  // is gone, and an area whose BBS area lies beyond FAREA.DAT.
  node.areas.push_back(MakeArea("NOWHERE", 9));
  WriteFileBytes(In("EVIL.ZIP"), "e");
  WriteFileBytes(In("B.TIC"),
                 std::string("\0\xff\x01garbage\r\nArea FDNGAMES\r\nFile ../../EVIL.ZIP\r\n", 48) +
                     std::string(5000, 'x') + "\r\n");
  WriteFileBytes(In("N.ZIP"), "n");
  Tic("N.TIC", "NOWHERE", "N.ZIP");
  ASSERT_EQ(std::system(("rm -rf '" + games.file_path + "'").c_str()), 0);
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 69) << r.out;  // both wait for the next run
  // Neither file could be placed: both stay with their TICs.
  EXPECT_TRUE(HostFileExists(In("EVIL.ZIP")));
  EXPECT_TRUE(HostFileExists(In("B.TIC")));
  EXPECT_TRUE(HostFileExists(In("N.ZIP")));
  EXPECT_TRUE(HostFileExists(In("N.TIC")));
  EXPECT_NE(r.out.find("Error Moving File"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("No Directory for BBS File Area : 9\n"), std::string::npos) << r.out;
}

TEST_F(ImportTest, MissingBbsFilesAreReportedAndTheRunGoesOn) {
  WriteFileBytes(bbs.mwork() + "/MCONF.DAT", "");  // conference 1 is not there
  std::remove((bbs.mwork() + "/FAREA.DAT").c_str());
  WriteFileBytes(In("P.ARJ"), "p");
  Tic("P.TIC", "PASSTHRU", "P.ARJ");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\xFE Error - File Not Found: " + bbs.root() + "/MWORK\\FAREA.DAT"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(HostFileExists(node.Sub("PASS/P.ARJ")));
  // No conference record to number the message: nothing is posted.
  EXPECT_FALSE(HostFileExists(bbs.mwork() + "/M0001.TXT"));
  EXPECT_EQ(ReadFileBytes(bbs.mwork() + "/M0001.HDR"), "");
}

}  // namespace
