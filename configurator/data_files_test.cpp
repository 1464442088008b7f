#include "configurator/data_files.h"

#include <cstdio>

#include "config/list_records.h"
#include "config/system_config.h"
#include "tests/support/editor_test_support.h"

namespace {

using ListFiles = EditorTest;

std::string Records(const std::string& letters) {
  std::string out;
  for (char c : letters) out += std::string(10, c);
  return out;
}

TEST_F(ListFiles, DeleteListRecordKeepsTheOthersInOrder) {
  struct Case {
    std::string before;
    size_t position;
    std::string after;  // empty: no file left
  };
  const Case cases[] = {
      {"ABC", 1, "AC"}, {"ABC", 0, "BC"}, {"ABC", 2, "AB"}, {"ABC", 3, "ABC"},  // the Add New entry
      {"A", 0, ""},
  };
  for (const Case& c : cases) {
    Put("LIST.DAT", Records(c.before));
    EXPECT_TRUE(DeleteListRecord("LIST.DAT", "LIST.$$$", 10, c.position));
    if (c.after.empty())
      EXPECT_FALSE(Exists("LIST.DAT"));
    else
      EXPECT_EQ(Bytes("LIST.DAT"), Records(c.after));
    EXPECT_FALSE(Exists("LIST.$$$"));
  }
}

TEST_F(ListFiles, DeleteListRecordLeavesAMissingFileAlone) {
  EXPECT_TRUE(DeleteListRecord("LIST.DAT", "LIST.$$$", 10, 0));
  // Only the run lock's file, which every write takes.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"FERRO.LCK"});
}

TEST_F(ListFiles, ATailShorterThanARecordIsNoRecord) {
  Put("LIST.DAT", Records("AB") + "xyz");
  EXPECT_EQ(LoadListRecords("LIST.DAT", 10)->size(), 2u);
  EXPECT_TRUE(DeleteListRecord("LIST.DAT", "LIST.$$$", 10, 2));
  EXPECT_EQ(Bytes("LIST.DAT"), Records("AB") + "xyz");
}

TEST_F(ListFiles, SavingAppendsOrReplacesAndCreatesTheFile) {
  std::vector<uint8_t> a(10, 'A'), b(10, 'B');
  EXPECT_TRUE(SaveListRecord("LIST.DAT", 0, a));
  EXPECT_TRUE(SaveListRecord("LIST.DAT", 1, a));
  EXPECT_TRUE(SaveListRecord("LIST.DAT", 0, b));
  EXPECT_EQ(Bytes("LIST.DAT"), Records("BA"));
}

// A node set up in the editor alone gets its archiver lines with the first
// save of any data file; lines the node has are never replaced.
TEST_F(ListFiles, TheFirstSaveWritesTheDefaultArchiverLines) {
  const std::string defaults = AsBytes(EncodeArchiverCommands(DefaultArchiverCommands()));
  const struct {
    const char* name;
    Status (*save)();
  } saves[] = {
      {"a list record",
       [] { return SaveListRecord("TICAREAS.DAT", 0, std::vector<uint8_t>(321, 0)); }},
      {"a single record",
       [] { return SaveSingleRecord("TICBBS.DAT", std::vector<uint8_t>(kSystemConfigSize, 0)); }},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.name);
    std::remove(dir.Sub("TICCOMP.DAT").c_str());
    ASSERT_FALSE(Exists("TICCOMP.DAT"));
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Bytes("TICCOMP.DAT"), defaults);
    Put("TICCOMP.DAT", std::string(kArchiverCommandsSize, 'x'));
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Bytes("TICCOMP.DAT"), std::string(kArchiverCommandsSize, 'x'));
  }
}

TEST_F(ListFiles, AWriteThatFailsIsAnsweredNamingTheFile) {
  MakeDirs(dir.Sub("TICBBS.DAT"));  // a directory where the file should be
  Status saved = SaveSingleRecord("TICBBS.DAT", std::vector<uint8_t>(849, 0));
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().dos_error, dos::kOk);
  EXPECT_NE(saved.error().text.find(" on TICBBS.DAT"), std::string::npos) << saved.error().text;
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"FERRO.LCK", "TICBBS.DAT"}));
}

}  // namespace
