/*
 * Checks the record access, name hashing and message posting against real files in a temporary
 * board tree, and against text captured from the console. The fixture writes the tree,
 * InitBbsAccess then derives the directories from it, and later calls build their file names from
 * those, so the file tests call it first. Results are checked in the raw bytes at the fixed record
 * offsets as well as through the accessors. Captured output counts too: an empty string shows that
 * no step reported a failure.
 */
#include "tribbs/bbs_access.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(NameHash, FoldsLettersModulo65521) {
  // Upper-cased, this is 65, 76, 76: 65 * 256 + 76 = 16716, then 16716 * 256 + 76 = 4279372, which
  // leaves 20507 modulo 65521.
  EXPECT_EQ(NameHash("All"), 20507u);
  EXPECT_EQ(NameHash("ALL"), 20507u);
  EXPECT_EQ(NameHash(""), 0u);
  EXPECT_EQ(NameHash("Ferro"), NameHash("FERRO"));
  EXPECT_LT(NameHash(std::string(300, '\xff')), 65521u);
}

TEST(ReportBbsFileError, NamesTheFailure) {
  std::string out;
  Console console(&out);
  ReportBbsFileError(console, "C:\\TRIBBS\\MWORK\\FAREA.DAT", dos::kFileNotFound);
  // Code 33 has no text, so the name "X" is dropped as well and only the prefix is printed.
  ReportBbsFileError(console, "X", dos::DosError(33));
  ReportBbsFileError(console, "Y", dos::kWriteProtected);
  EXPECT_EQ(out,
            "\xFE Error - File Not Found: C:\\TRIBBS\\MWORK\\FAREA.DAT\n"
            "\xFE Error - \n"
            "\xFE Error - Disk is write protected: Y\n");
}

TEST(NewFilesText, StartsWithABlankAndEndsEachLineWithCr) {
  BbsAccess bbs;
  AddNewFilesLine(bbs, "one");
  AddNewFilesLine(bbs, "two");
  EXPECT_EQ(bbs.new_files_text, " one\rtwo\r");
}

// Member order matters: tree is built from a path inside tmp, and console keeps a pointer to out,
// so tmp and out must be declared first.
class BbsFiles : public ::testing::Test {
 protected:
  // Conference 1 starts with highest message 5 and conference 2 with 0; the numbers expected below
  // follow from these.
  BbsFiles() { tree.Write({5, 0}); }
  TempDir tmp;
  BbsTree tree{tmp.Sub("BBS")};
  std::string out;
  Console console{&out};
  BbsAccess bbs;
};

TEST_F(BbsFiles, InitTakesTheMainDirectoryFromSysdat2) {
  InitBbsAccess(bbs, console, tree.node_directory());
  EXPECT_EQ(bbs.node_directory, tree.node_directory() + "\\");
  EXPECT_EQ(bbs.main_directory, tree.root() + "/");
  EXPECT_EQ(out, "");
  BbsAccess again;
  // A path that already ends in a backslash must not gain a second one.
  InitBbsAccess(again, console, tree.node_directory() + "\\");
  EXPECT_EQ(again.node_directory, bbs.node_directory);
}

TEST_F(BbsFiles, InitReportsAWrongDirectory) {
  InitBbsAccess(bbs, console, tmp.Sub("NONE"));
  EXPECT_NE(out.find("\xFE Error - Path Not Found: " + tmp.Sub("NONE") + "\\SYSDAT2.DAT"),
            std::string::npos)
      << out;
  // Without SYSDAT2.DAT the node directory stands in as main directory, so opening the two MWORK
  // files fails as well and each adds its own line.
  EXPECT_NE(out.find("MWORK\\FAREA.DAT"), std::string::npos);
  EXPECT_NE(out.find("MWORK\\MCONF.DAT"), std::string::npos);
}

TEST_F(BbsFiles, FileAreasReadByNumber) {
  tree.AddArea("Utilities", "UTIL", true);
  tree.Write();
  InitBbsAccess(bbs, console, tree.node_directory());
  EXPECT_EQ(FileAreaCount(bbs, console), 1);
  FileAreaRecord r;
  EXPECT_TRUE(LoadFileArea(bbs, console, 1, &r));
  EXPECT_EQ(FileAreaName(r), "Utilities");
  EXPECT_EQ(FilePath(r), tree.areas[0].file_path);
  EXPECT_EQ(ListingFile(r), tree.areas[0].listing_file);
  EXPECT_EQ(IndexFile(r), tree.areas[0].index_file);

  // Both reads below fail, so the status cannot tell them apart; the preset name shows whether the
  // record was overwritten or left alone.
  FileAreaRecord beyond;
  SetFileAreaName(&beyond, "keep");
  EXPECT_FALSE(LoadFileArea(bbs, console, 2, &beyond));  // beyond the end: all zero
  EXPECT_EQ(FileAreaName(beyond), "");
  FileAreaRecord zero;
  SetFileAreaName(&zero, "keep");
  EXPECT_FALSE(LoadFileArea(bbs, console, 0, &zero));  // area 0 is never read
  EXPECT_EQ(FileAreaName(zero), "keep");
}

TEST_F(BbsFiles, RecordCountTakesWholeRecords) {
  WriteFileBytes(tmp.Sub("R.DAT"), std::string(2500, 'r'));
  BbsDataFile f(console);
  EXPECT_EQ(f.RecordCount(1024), -1);
  ASSERT_TRUE(f.Open(tmp.Sub("R.DAT")));
  // 2500 / 1024 gives 2; the remaining 452 bytes are not counted.
  EXPECT_EQ(f.RecordCount(1024), 2);
}

TEST_F(BbsFiles, TwoMessagesGetConsecutiveNumbersAndOffsets) {
  InitBbsAccess(bbs, console, tree.node_directory());
  AddNewFilesLine(bbs, "line");
  AppendMessage(bbs, console, 1, "Ferro", "All", "New Files");
  // Posting leaves the new-files text in place, so the second message stores the same 8 bytes
  // again, at offset 8.
  AppendMessage(bbs, console, 1, "Ferro", "All", "New Files");
  std::string hdr = ReadFileBytes(tree.mwork() + "/M0001.HDR");
  ASSERT_EQ(hdr.size(), 2048u);
  EXPECT_EQ(U32(hdr, 303), 6u);
  EXPECT_EQ(U32(hdr, 1024 + 303), 7u);
  EXPECT_EQ(U32(hdr, 295), 0u);
  EXPECT_EQ(U32(hdr, 299), 8u);  // " line\r", a blank, a NUL
  EXPECT_EQ(U32(hdr, 1024 + 295), 8u);
  EXPECT_EQ(U32(hdr, 311), NameHash("Ferro"));
  EXPECT_EQ(hdr[319], 0);
  // The length is given explicitly because the text contains NULs; without it the string would end
  // at the first one.
  EXPECT_EQ(ReadFileBytes(tree.mwork() + "/M0001.TXT"), std::string(" line\r \0 line\r \0", 16));
  EXPECT_EQ(U32(ReadFileBytes(tree.mwork() + "/MCONF.DAT"), 47), 7u);
  EXPECT_EQ(out, "");
}

TEST_F(BbsFiles, NoHeaderWithoutTheConferenceRecordOrTheHdrFile) {
  InitBbsAccess(bbs, console, tree.node_directory());
  AddNewFilesLine(bbs, "line");
  // Conference 12 is beyond MCONF.DAT: nothing is written anywhere.
  AppendMessage(bbs, console, 12, "Ferro", "All", "New Files");
  EXPECT_FALSE(HostFileExists(tree.mwork() + "/M0012.TXT"));
  EXPECT_FALSE(HostFileExists(tree.mwork() + "/M0012.HDR"));
  EXPECT_NE(out.find("\xFE Error - Reading: "), std::string::npos) << out;

  // Conference 2 without its .HDR: the number and the text are taken, the
  // header is not stored.
  std::remove((tree.mwork() + "/M0002.HDR").c_str());
  out.clear();
  AppendMessage(bbs, console, 2, "Ferro", "All", "New Files");
  EXPECT_EQ(out, "\xFE Error - File Not Found: " + tree.root() + "/MWORK\\M0002.HDR\n");
  EXPECT_FALSE(HostFileExists(tree.mwork() + "/M0002.HDR"));
  // Record 2 begins at byte 1024. Its number has already gone from 0 to 1, so a failed header step
  // still uses up a number.
  EXPECT_EQ(U32(ReadFileBytes(tree.mwork() + "/MCONF.DAT"), 1024 + 47), 1u);
}

TEST(ConferenceNames, FourDigits) {
  BbsAccess bbs;
  bbs.main_directory = "C:\\TRIBBS\\";
  EXPECT_EQ(MessageTextFileName(bbs, 12), "C:\\TRIBBS\\MWORK\\M0012.TXT");
  EXPECT_EQ(MessageHeaderFileName(bbs, 7), "C:\\TRIBBS\\MWORK\\M0007.HDR");
  // Longer numbers keep their first four digits, so conference 123456 shares its file names with
  // conference 1234.
  EXPECT_EQ(MessageHeaderFileName(bbs, 123456), "C:\\TRIBBS\\MWORK\\M1234.HDR");
}

}  // namespace
