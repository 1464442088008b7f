// ferrocfg export and import, the real binary on real files.
#include <gtest/gtest.h>

#include "config/list_records.h"
#include "config/system_config.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Ferrocfg() { return std::string(FERRO_BIN_DIR) + "/ferrocfg"; }

class DataTransfer : public testing::Test {
 protected:
  void SetUp() override {
    SystemConfig c;
    c.BbsName = "Iron Board";
    c.MainAka = {2, 250, 100, 0};
    WriteFileBytes(dir.Sub("TICBBS.DAT"), AsBytes(EncodeSystemConfig(c)));
    NodeRecord n;
    n.Address = {2, 250, 7, 0};
    n.Password = "SECRET";
    WriteFileBytes(dir.Sub("TICPASS.DAT"), AsBytes(EncodeNodeRecord(n)));
  }
  TempDir dir;
};

TEST_F(DataTransfer, ADocumentWithMistakesChangesNoFileAndListsEachLine) {
  const std::string settings = ReadFileBytes(dir.Sub("TICBBS.DAT"));
  const std::string nodes = ReadFileBytes(dir.Sub("TICPASS.DAT"));
  WriteFileBytes(dir.Sub("bad.toml"),
                 "[settings]\nbbs_name = \"New Name\"\n\n[[nodes]]\naddress = \"2:250\"\n"
                 "[[areas]]\nname = \"A\"\nspeed = 3\n");
  RunResult r = RunProgramIn(dir.path(), Ferrocfg(), {"import", "bad.toml"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("bad.toml:5: address: \"2:250\" is not an address"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("bad.toml:8: areas: no field is called speed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no data file was changed"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICBBS.DAT")), settings);
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICPASS.DAT")), nodes);
  EXPECT_FALSE(HostFileExists(dir.Sub("TICAREAS.DAT")));
}

// A script adds areas by their fields alone; the parts the document does
// not have keep their files.
TEST_F(DataTransfer, AreasFromAScriptAreWrittenAndOtherFilesKept) {
  const std::string nodes = ReadFileBytes(dir.Sub("TICPASS.DAT"));
  std::string doc;
  for (int i = 1; i <= 200; ++i)
    doc += "[[areas]]\nname = \"AREA" + std::to_string(i) + "\"\nbbs_area = " + std::to_string(i) +
           "\ndownlinks = [\"2:250/7\"]\nuse_aka = \"2:250/100\"\n";
  WriteFileBytes(dir.Sub("areas.toml"), doc);
  RunResult r = RunProgramIn(dir.path(), Ferrocfg(), {"import", "areas.toml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string bytes = ReadFileBytes(dir.Sub("TICAREAS.DAT"));
  ASSERT_EQ(bytes.size(), 200u * kAreaRecordSize);
  AreaRecord last = DecodeAreaRecord(
      reinterpret_cast<const uint8_t*>(bytes.data()) + 199 * kAreaRecordSize, kAreaRecordSize);
  EXPECT_EQ(last.AreaName, "AREA200");
  EXPECT_EQ(last.BbsAreaNumber, 200);
  EXPECT_EQ(FormatAddress(last.Downlinks[0]), "2:250/7");
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICPASS.DAT")), nodes);
  for (const std::string& name : ListDir(dir.path()))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(DataTransfer, ExportOfAnotherDirectoryAndAWrongCommandLine) {
  TempDir elsewhere;
  RunResult r = RunProgramIn(elsewhere.path(), Ferrocfg(), {"export", dir.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("bbs_name = \"Iron Board\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[[nodes]]\naddress = \"2:250/7\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SECRET"), std::string::npos);
  EXPECT_EQ(RunProgramIn(dir.path(), Ferrocfg(), {"import"}).exit_code, 2);
}

}  // namespace
