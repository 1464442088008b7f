#include <gtest/gtest.h>

#include "config/list_records.h"
#include "config/record_bytes.h"
#include "config/record_file.h"
#include "config/system_config.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

TEST(SystemConfigRecord, FieldsSitAtTheirOffsets) {
  SystemConfig c;
  c.BbsName = "Ferro BBS";
  c.MainAka = {2, 250, 100, 0};
  c.Akas[8] = {1, 2, 3, 4};
  c.InboundPath = "/SRV/FIDO/IN\\";
  c.ConvertTo = "ZIP";
  c.ReportConference = 0x1234;
  c.DefaultKillFileType = 2;
  c.MagicFile = "MAGIC.LST";
  c.KillOrphanTics = true;
  auto b = EncodeSystemConfig(c);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 10), "Ferro BBS");
  EXPECT_EQ(record::GetU16(b.data(), 133), 2);
  EXPECT_EQ(record::GetU16(b.data(), 135), 250);
  EXPECT_EQ(record::GetU16(b.data(), 141 + 64 + 6), 4);
  EXPECT_EQ(b[335], 13);
  EXPECT_EQ(b[581], 3);
  EXPECT_EQ(b[707], 1);
  EXPECT_EQ(b[771], 0x34);
  EXPECT_EQ(b[772], 0x12);
  EXPECT_EQ(b[777], 2);
  EXPECT_EQ(b[779], 9);
}

TEST(SystemConfigRecord, EveryUncoveredByteSurvivesAndFullFieldsReadWhole) {
  std::vector<uint8_t> bytes = Pattern(kSystemConfigSize);
  // A path of exactly 60 characters is read whole; the next byte is the
  // next field's length.
  bytes[213] = 60;
  for (int i = 0; i < 60; ++i) bytes[214 + i] = 'A' + i % 26;
  bytes[274] = 0;
  SystemConfig c = DecodeSystemConfig(bytes.data(), bytes.size());
  EXPECT_EQ(c.BbsPath.size(), 60u);
  EXPECT_EQ(c.NetmailPath, "");
  auto again = EncodeSystemConfig(c);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
}

TEST(SystemConfigRecord, AShortRecordLeavesTheRestZero) {
  std::vector<uint8_t> bytes(100, 0);
  bytes[0] = 3;
  bytes[1] = 'A';
  bytes[2] = 'B';
  bytes[3] = 'C';
  SystemConfig c = DecodeSystemConfig(bytes.data(), bytes.size());
  EXPECT_EQ(c.BbsName, "ABC");
  EXPECT_EQ(c.LogFile, "");
  EXPECT_FALSE(c.HubMode);
  EXPECT_EQ(c.raw[848], 0);
}

TEST(ListRecords, RoundTripsKeepEveryByte) {
  auto area_bytes = Pattern(kAreaRecordSize);
  area_bytes[0] = 5;  // valid lengths so the strings are re-encoded as read
  AreaRecord a = DecodeAreaRecord(area_bytes.data(), area_bytes.size());
  auto a2 = EncodeAreaRecord(a);
  EXPECT_TRUE(std::equal(a2.begin(), a2.end(), area_bytes.begin()));

  auto node_bytes = Pattern(kNodeRecordSize);
  node_bytes[8] = 4;
  auto n2 = EncodeNodeRecord(DecodeNodeRecord(node_bytes.data(), node_bytes.size()));
  EXPECT_TRUE(std::equal(n2.begin(), n2.end(), node_bytes.begin()));

  auto up_bytes = Pattern(kUplinkRecordSize);
  up_bytes[8] = 4;
  up_bytes[39] = 10;
  auto u2 = EncodeUplinkRecord(DecodeUplinkRecord(up_bytes.data(), up_bytes.size()));
  EXPECT_TRUE(std::equal(u2.begin(), u2.end(), up_bytes.begin()));

  auto arc_bytes = Pattern(kArchiverCommandsSize);
  for (size_t i = 0; i < kArchiverLineCount; ++i) arc_bytes[41 * i] = 6;
  auto c2 = EncodeArchiverCommands(DecodeArchiverCommands(arc_bytes.data(), arc_bytes.size()));
  EXPECT_TRUE(std::equal(c2.begin(), c2.end(), arc_bytes.begin()));
}

TEST(ListRecords, AreaFieldsAtTheirOffsets) {
  AreaRecord a;
  a.AreaName = "FDN*";
  a.BbsAreaNumber = -1;
  a.Downlinks[2] = {2, 250, 101, 0};
  a.UseAka = {2, 250, 100, 0};
  a.FromAka = {2, 250, 1, 0};
  a.Convert = true;
  auto b = EncodeAreaRecord(a);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(record::GetI16(b.data(), 31), -1);
  EXPECT_EQ(record::GetU16(b.data(), 33 + 16 + 4), 101);
  EXPECT_EQ(record::GetU16(b.data(), 273 + 4), 100);
  EXPECT_EQ(record::GetU16(b.data(), 281 + 4), 1);
  EXPECT_EQ(b[291], 1);
  EXPECT_EQ(b[289], 0);
}

TEST(ListRecords, TooLongLengthBytesAreClamped) {
  std::vector<uint8_t> bytes(kNodeRecordSize, 'x');
  bytes[8] = 200;  // claims 200 characters in a string[20]
  NodeRecord n = DecodeNodeRecord(bytes.data(), bytes.size());
  EXPECT_EQ(n.Password.size(), 20u);
}

TEST(ArchiverDefaults, AreTheConfiguratorsCommandLines) {
  ArchiverCommands d = DefaultArchiverCommands();
  EXPECT_EQ(d.lines[kZipCompress], "PKZIP -a -ex");
  EXPECT_EQ(d.lines[kArjDecompress], "ARJ e /y");
  EXPECT_EQ(d.lines[kArcCompress], "PAK a /c");
  EXPECT_EQ(d.lines[kRarDecompress], "RAR e -y");
}

TEST(RecordFile, ReadsWritesAndReplacesByNumber) {
  TempDir tmp;
  std::string file = tmp.path() + "/TICAREAS.DAT";
  WriteFileBytes(file, std::string(321 * 2 + 100, 'a'));
  ASSERT_TRUE(RecordCountOf(file, 321).ok());
  EXPECT_EQ(*RecordCountOf(file, 321), 2u);
  EXPECT_EQ(RecordCountOf(tmp.path() + "/NONE.DAT", 321).dos_error(), dos::kFileNotFound);
  EXPECT_EQ(RecordCountOf(tmp.path(), 321).dos_error(), dos::kAccessDenied);
  std::vector<uint8_t> rec;
  EXPECT_TRUE(ReadRecordAt(file, 321, 2, &rec).ok());
  EXPECT_EQ(ReadRecordAt(file, 321, 3, &rec).dos_error(),
            dos::kDiskReadError);  // partial: zero-filled
  ASSERT_EQ(rec.size(), 321u);
  EXPECT_EQ(rec[99], 'a');
  EXPECT_EQ(rec[100], 0);
  EXPECT_EQ(ReadRecordAt(file, 321, 9, &rec).dos_error(), dos::kDiskReadError);
  EXPECT_TRUE(rec.empty());

  std::vector<uint8_t> b(321, 'b');
  EXPECT_TRUE(ReplaceFileRecords(file, {b, b}).ok());
  EXPECT_EQ(ReadFileBytes(file), std::string(642, 'b'));
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{"TICAREAS.DAT"});
}

}  // namespace
