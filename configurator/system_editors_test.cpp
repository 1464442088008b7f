#include "configurator/system_editors.h"

#include "tests/support/editor_test_support.h"

namespace {

using Settings = EditorTest;

SystemConfig ReadConfig(const std::string& bytes) {
  return DecodeSystemConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string WithReserved(SystemConfig c) {
  for (size_t i = 840; i < 849; ++i) c.raw[i] = uint8_t(0xA0 + i - 840);
  return AsBytes(EncodeSystemConfig(c));
}

TEST(DirectoryForm, UpperCasesAndEndsWithOneBackslash) {
  EXPECT_EQ(DirectoryForm("c:\\fido\\netmail"), "C:\\FIDO\\NETMAIL\\");
  EXPECT_EQ(DirectoryForm("c:\\fido\\in\\"), "C:\\FIDO\\IN\\");
  EXPECT_EQ(DirectoryForm("fido\\in"), "FIDO\\IN\\");
  EXPECT_EQ(DirectoryForm("c:/fido/in"), "C:/FIDO/IN\\");
  EXPECT_EQ(DirectoryForm(""), "");
}

// A host path is what a shell takes: kept as typed, closed with "/".
TEST(DirectoryForm, KeepsAHostPathAsTypedAndEndsItWithASlash) {
  EXPECT_EQ(DirectoryForm("/srv/fido/in"), "/srv/fido/in/");
  EXPECT_EQ(DirectoryForm("/srv/Fido/In/"), "/srv/Fido/In/");
  EXPECT_EQ(DirectoryForm("/SRV/FIDO/IN\\"), "/SRV/FIDO/IN\\");  // as stored before
  EXPECT_EQ(DirectoryForm("/"), "/");
}

TEST(FileNameForm, KeepsAHostPathAsTypedAndUpperCasesADosName) {
  EXPECT_EQ(FileNameForm("/usr/bin/clamscan --no-summary"), "/usr/bin/clamscan --no-summary");
  EXPECT_EQ(FileNameForm("/srv/fido/ferro.log"), "/srv/fido/ferro.log");
  EXPECT_EQ(FileNameForm("scan /nomem"), "SCAN /NOMEM");
  EXPECT_EQ(FileNameForm("c:\\ferro\\ferro.log"), "C:\\FERRO\\FERRO.LOG");
  EXPECT_EQ(FileNameForm(""), "");
}

TEST(NextConvertTo, StepsThroughTheTypesAndBackToNone) {
  const char* cycle[] = {"", "ZIP", "ARJ", "LHA", "PAK", "ZOO", "ARC", "RAR", ""};
  for (size_t i = 0; i + 1 < std::size(cycle); ++i)
    EXPECT_EQ(NextConvertTo(cycle[i]), cycle[i + 1]);
  EXPECT_EQ(NextConvertTo("XYZ"), "XYZ");
}

TEST_F(Settings, BbsOptionsStoresPathsInDirectoryFormAndNamesAsTyped) {
  SystemConfig before;
  before.BbsName = "Old Name";
  before.ConvertTo = "RAR";
  before.MainAka = {2, 250, 100, 0};
  before.HubMode = true;
  Put("TICBBS.DAT", WithReserved(before));

  Choose(2), Type("John q. Sysop");
  Choose(3), Type("The Iron Board, Somewhere");
  Choose(5), Type("c:\\fido\\netmail");
  Choose(7), Type("c:\\fido\\out\\");
  Choose(9), Type("scan /nomem");
  Choose(11), Type("c:\\ferro\\ferro.log");
  Choose(14);  // RAR -> none
  Snap();
  Choose(14);  // none -> ZIP
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditBbsOptions(session));

  std::string bytes = Bytes("TICBBS.DAT");
  ASSERT_EQ(bytes.size(), 849u);
  SystemConfig c = ReadConfig(bytes);
  EXPECT_EQ(c.BbsName, "Old Name");
  EXPECT_EQ(c.SysopName, "John q. Sysop");
  EXPECT_EQ(c.OriginLine, "The Iron Board, Somewhere");
  EXPECT_EQ(c.NetmailPath, "C:\\FIDO\\NETMAIL\\");
  EXPECT_EQ(c.OutboundPath, "C:\\FIDO\\OUT\\");
  EXPECT_EQ(c.InboundPath, "");  // an empty path gets no lone backslash
  EXPECT_EQ(c.VirusScanner, "SCAN /NOMEM");
  EXPECT_EQ(c.LogFile, "C:\\FERRO\\FERRO.LOG");
  EXPECT_EQ(c.ConvertTo, "ZIP");
  EXPECT_TRUE(c.HubMode);
  EXPECT_EQ(FormatAddress(c.MainAka), "2:250/100");
  EXPECT_EQ(bytes.substr(840), WithReserved(before).substr(840));
  // Between the two steps the field showed the empty choice.
  EXPECT_EQ(TextAt(Shot(0), 3 + 1 + 14, 24, 3), "");
}

// Host paths are stored as the sysop typed them, a directory closed with
// "/"; DOS names keep the classic form. A character typed on a field
// starts editing it (no Enter first); on a choice it does nothing.
TEST_F(Settings, BbsOptionsKeepsHostPathsAsTypedAndTypingOnAFieldEditsIt) {
  auto down_and_type = [&](int downs, const std::string& text) {
    for (int i = 0; i < downs; ++i) term.Keys({key::kDown});
    if (!text.empty()) Type(text);
  };
  down_and_type(3, "/srv/tribbs/node1");  // TriBBS
  down_and_type(1, "/srv/fido/NetMail");
  down_and_type(1, "/srv/fido/in/");
  down_and_type(1, "c:\\fido\\out");
  down_and_type(2, "/usr/bin/clamscan --no-summary");  // Virus Scanner
  down_and_type(1, "bulletin.txt");
  down_and_type(1, "/var/log/ferro/Ferro.log");
  down_and_type(3, "");  // Convert To
  term.Type("x");
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditBbsOptions(session));

  SystemConfig c = ReadConfig(Bytes("TICBBS.DAT"));
  EXPECT_EQ(c.BbsPath, "/srv/tribbs/node1/");
  EXPECT_EQ(c.NetmailPath, "/srv/fido/NetMail/");
  EXPECT_EQ(c.InboundPath, "/srv/fido/in/");
  EXPECT_EQ(c.OutboundPath, "C:\\FIDO\\OUT\\");
  EXPECT_EQ(c.VirusScanner, "/usr/bin/clamscan --no-summary");
  EXPECT_EQ(c.BulletinFile, "BULLETIN.TXT");
  EXPECT_EQ(c.LogFile, "/var/log/ferro/Ferro.log");
  EXPECT_EQ(c.ConvertTo, "");
  EXPECT_EQ(TextAt(Shot(0), 3 + 1 + 14, 24, 3), "");
  EXPECT_EQ(Shot(0).Text(3 + 1 + 4, 24, 18), "/srv/tribbs/node1\xB0");
}

TEST_F(Settings, BbsOptionsShowsTheStoredValuesBesideTheLabels) {
  SystemConfig before;
  before.BbsName = "Iron BBS";
  before.ConvertTo = "ARJ";
  Put("TICBBS.DAT", AsBytes(EncodeSystemConfig(before)));
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditBbsOptions(session));
  const CellScreen& s = Shot(0);
  // The frame covers the value fields: blank between label and field, the
  // right border one column after the widest field.
  EXPECT_EQ(s.Text(5, 5, 19), "\xB3 BBS Name         ");
  EXPECT_EQ(s.Text(8, 73, 3), "\xB0 \xB3");
  EXPECT_EQ(s.Text(5, 24, 10), "Iron BBS\xB0\xB0");
  EXPECT_EQ(s.Text(18, 24, 4), "ARJ ");
  EXPECT_EQ(TextAt(s, 25, 1, 80), "Name of Your BBS");
}

TEST_F(Settings, TicMailOptionsUntouchedCreatesAZeroRecord) {
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditTicMailOptions(session));
  EXPECT_EQ(Bytes("TICBBS.DAT"), std::string(849, '\0'));
}

TEST_F(Settings, TicMailOptionsFlipsStepsAndConvertsTheConference) {
  SystemConfig before;
  before.ScanFiles = true;
  Put("TICBBS.DAT", WithReserved(before));
  Choose(1);  // hub mode on
  Choose(2);  // scanning off
  Choose(7);  // send type 0 -> Hold
  Choose(8);
  Snap();  // Delete
  Choose(8);
  Snap();     // Truncate
  Choose(8);  // Delete again
  Choose(10), Type("12");
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditTicMailOptions(session));

  SystemConfig c = ReadConfig(Bytes("TICBBS.DAT"));
  EXPECT_TRUE(c.HubMode);
  EXPECT_FALSE(c.ScanFiles);
  EXPECT_EQ(c.DefaultSendType, 1);
  EXPECT_EQ(c.DefaultKillFileType, 1);
  EXPECT_EQ(c.ReportConference, 12);
  EXPECT_EQ(Bytes("TICBBS.DAT").substr(840), WithReserved(before).substr(840));
  EXPECT_EQ(TextAt(Shot(0), 12, 34, 9), "Delete");
  EXPECT_EQ(TextAt(Shot(1), 12, 34, 9), "Truncate");
  EXPECT_EQ(TextAt(Shot(2), 5, 34, 4), "Yes");
  EXPECT_EQ(TextAt(Shot(2), 11, 34, 7), "Hold");
}

TEST_F(Settings, TicMailOptionsShowsNoneForAKillFileTypeNeverSet) {
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditTicMailOptions(session));
  EXPECT_EQ(TextAt(Shot(0), 12, 34, 9), "None");
  EXPECT_EQ(TextAt(Shot(0), 11, 34, 7), "");  // send type 0 shows nothing
}

TEST_F(Settings, TicMailOptionsKeepsItsCopyWhenTheFileIsGone) {
  Choose(1);
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditTicMailOptions(session));
  std::remove(dir.Sub("TICBBS.DAT").c_str());
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditTicMailOptions(session));
  EXPECT_TRUE(ReadConfig(Bytes("TICBBS.DAT")).HubMode);
}

TEST_F(Settings, AkasAreParsedAndABlankedOneIsStoredAsZero) {
  SystemConfig before;
  before.MainAka = {1, 1, 1, 0};
  before.Akas[1] = {2, 250, 101, 0};
  Put("TICBBS.DAT", WithReserved(before));
  Snap();
  Choose(1), term.Keys({key::kEnd}),
      term.Keys({key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
                 key::kBackspace, key::kBackspace}),
      Type("2:250/100");
  Choose(2), Type("2:250/100.7");
  Choose(3), term.Keys({key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
                        key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
                        key::kBackspace, key::kBackspace, key::kEnter});
  Choose(4), Type("250/5");  // no zone: refused, the field stays empty
  Snap();
  term.Keys({key::kEnter, key::kEsc});
  EXPECT_TRUE(EditAkas(session));

  SystemConfig c = ReadConfig(Bytes("TICBBS.DAT"));
  EXPECT_EQ(FormatAddress(c.MainAka), "2:250/100");
  EXPECT_EQ(FormatAddress(c.Akas[0]), "2:250/100.7");
  EXPECT_EQ(Bytes("TICBBS.DAT").substr(141 + 8, 8), std::string(8, '\0'));
  EXPECT_EQ(Bytes("TICBBS.DAT").substr(141 + 16, 8), std::string(8, '\0'));
  EXPECT_NE(Shot(1).Text(11).find("250/5 is not an address"), std::string::npos)
      << Shot(1).Text(11);
  EXPECT_EQ(Bytes("TICBBS.DAT").substr(840), WithReserved(before).substr(840));
  EXPECT_EQ(Shot(0).Text(5, 24, 6), "1:1/1\xB0");
  EXPECT_EQ(Shot(0).Text(6, 24, 2), "\xB0\xB0");
}

TEST_F(Settings, AShortTicbbsDatEndsTheEditorAndIsNotRewritten) {
  Put("TICBBS.DAT", std::string(100, 'x'));
  Status edited = EditBbsOptions(session);
  ASSERT_FALSE(edited);
  EXPECT_EQ(edited.error().dos_error, dos::kDiskReadError);
  EXPECT_EQ(edited.error().text, "input/output error 100 (Disk Read Error) on TICBBS.DAT");
  EXPECT_EQ(Bytes("TICBBS.DAT"), std::string(100, 'x'));
}

}  // namespace
