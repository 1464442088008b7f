#include "configurator/archiver_editor.h"

#include "config/list_records.h"
#include "tests/support/editor_test_support.h"

namespace {

using Archivers = EditorTest;

ArchiverCommands Read(const std::string& bytes) {
  return DecodeArchiverCommands(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(Archivers, TheFirstSaveWritesTheDefaults) {
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditArchivers(session));
  std::string bytes = Bytes("TICCOMP.DAT");
  ASSERT_EQ(bytes.size(), 600u);
  EXPECT_EQ(bytes, AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  ArchiverCommands c = Read(bytes);
  EXPECT_EQ(c.lines[kArcCompress], "PAK a /c");
  EXPECT_EQ(c.lines[kArcDecompress], "PAK e");
  EXPECT_EQ(bytes.substr(574), std::string(26, '\0'));
  EXPECT_EQ(Shot(0).Text(5, 34, 13), "PKZIP -a -ex\xB0");
  EXPECT_EQ(TextAt(Shot(0), 25, 1, 80), "ZIP Compression Command Line");
}

TEST_F(Archivers, BlankEntriesOfAnExistingFileStayBlankAndReservedBytesStay) {
  ArchiverCommands stored = DefaultArchiverCommands();
  stored.lines[kZipCompress] = "";
  stored.lines[kZipDecompress] = "";
  for (size_t i = 574; i < 600; ++i) stored.raw[i] = uint8_t(i);
  std::string before = AsBytes(EncodeArchiverCommands(stored));
  Put("TICCOMP.DAT", before);

  Choose(3), term.Keys({key::kBackspace}), Type("-y");
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditArchivers(session));

  std::string bytes = Bytes("TICCOMP.DAT");
  ArchiverCommands c = Read(bytes);
  EXPECT_EQ(c.lines[kZipCompress], "");
  EXPECT_EQ(c.lines[kZipDecompress], "");
  EXPECT_EQ(c.lines[kArjCompress], "ARJ -y");
  EXPECT_EQ(bytes.substr(574), before.substr(574));
  EXPECT_EQ(bytes.substr(0, 82), before.substr(0, 82));
}

}  // namespace
