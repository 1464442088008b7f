#include "configurator/area_editor.h"

#include <cstring>

#include "config/list_records.h"
#include "config/system_config.h"
#include "tests/support/editor_test_support.h"

namespace {

// A node whose TICBBS.DAT names a small TriBBS tree with two file areas.
class Areas : public EditorTest {
 protected:
  Areas() {
    MakeDirs(dir.Sub("BBS/MWORK"));
    std::string sysdat(256, '\0');
    std::string main = dir.Sub("BBS/");
    sysdat.replace(0, main.size(), main);
    Put("BBS/SYSDAT2.DAT", sysdat);
    std::string farea;
    for (const char* name : {"Utilities", "Games"}) {
      std::string rec(4096, '\0');
      rec.replace(0, std::strlen(name), name);
      farea += rec;
    }
    Put("BBS/MWORK/FAREA.DAT", farea);
    config.BbsPath = dir.Sub("BBS");
    config.ConvertTo = "ZIP";
    config.MainAka = {2, 250, 100, 0};
    config.Akas[2] = {39, 250, 100, 0};
    Put("TICBBS.DAT", AsBytes(EncodeSystemConfig(config)));
  }

  AreaRecord AreaAt(size_t i) const {
    std::string bytes = Bytes("TICAREAS.DAT");
    return DecodeAreaRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * 321, 321);
  }
  void PutAreas(const std::vector<AreaRecord>& areas) const {
    std::string bytes;
    for (const AreaRecord& a : areas) bytes += AsBytes(EncodeAreaRecord(a));
    Put("TICAREAS.DAT", bytes);
  }

  SystemConfig config;
};

constexpr int kValueCol = 34;

TEST_F(Areas, ANewAreaWithItsBbsAreaAkaSwitchesAndADownlink) {
  term.Keys({key::kEnter});  // "   Add New Area"
  Choose(1), Type("fdn-util");
  Choose(2);
  Snap();
  term.Keys({key::kDown, key::kEnter});  // "1  Utilities"
  Snap();
  Choose(3);
  Snap();
  term.Keys({key::kDown, key::kEnter});  // the AKA 39:250/100
  Choose(5);
  Choose(7);
  Snap();
  Choose(8);
  term.Keys({key::kEnter});  // Add New Node
  Type("2:250/300");
  term.Keys({key::kEsc});
  term.Keys({key::kEsc});  // leave the form: saved
  term.Keys({key::kEsc});  // leave the list
  EXPECT_TRUE(EditAreas(session));

  ASSERT_EQ(Bytes("TICAREAS.DAT").size(), 321u);
  AreaRecord a = AreaAt(0);
  EXPECT_EQ(a.AreaName, "FDN-UTIL");
  EXPECT_EQ(a.BbsAreaNumber, 1);
  EXPECT_EQ(FormatAddress(a.UseAka), "39:250/100");
  EXPECT_TRUE(a.FromAka.IsEmpty());
  EXPECT_TRUE(a.Overwrite);
  EXPECT_FALSE(a.AllowList);
  EXPECT_TRUE(a.Convert);
  EXPECT_EQ(FormatAddress(a.Downlinks[0]), "2:250/300");
  EXPECT_EQ(Bytes("TICAREAS.DAT").substr(292), std::string(29, '\0'));

  // The file-area list, with the (still empty) name of the new area.
  EXPECT_NE(Shot(0).Text(5).find(" File areas availible for : "), std::string::npos);
  EXPECT_EQ(TextAt(Shot(0), 6, 11, 44), "0  Pass Through File Area");
  EXPECT_EQ(TextAt(Shot(0), 7, 11, 44), "1  Utilities");
  EXPECT_EQ(TextAt(Shot(0), 8, 11, 44), "2  Games");
  // Beside the number, the BBS area's name.
  EXPECT_EQ(TextAt(Shot(1), 6, kValueCol, 4), "1");
  EXPECT_EQ(TextAt(Shot(1), 6, 39, 29), "Utilities");
  EXPECT_EQ(Shot(1).AttrAt(39, 6), 3);
  EXPECT_EQ(TextAt(Shot(2), 6, 11, 29), "2:250/100");
  EXPECT_EQ(TextAt(Shot(2), 7, 11, 29), "39:250/100");
  EXPECT_EQ(TextAt(Shot(3), 25, 1, 80), "Convert incoming files to: ZIP");
}

TEST_F(Areas, TheHintShowsOnRow23AndTheNameTypedInLowerCaseShowsUpper) {
  Snap();
  term.Keys({key::kEnter, key::kEnter});  // Add New, then the name
  term.Type("abc");
  Snap();
  term.Keys({key::kEnter, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(TextAt(Shot(0), 23, 1, 80),
            "                      <F10> to Finish  <ALT-D> Delete Area");
  EXPECT_EQ(Shot(0).Text(5).find(" Areas ") != std::string::npos, true);
  EXPECT_EQ(Shot(1).Text(5, kValueCol, 4), "ABC\xB0");
  EXPECT_EQ(AreaAt(0).AreaName, "ABC");
}

TEST_F(Areas, PassThroughIsPickedAndShownAndEscTakesTheFirstEntry) {
  AreaRecord stored = MakeArea("GAMES", 2);
  PutAreas({stored});
  term.Keys({key::kEnter});
  Snap();
  Choose(2);
  term.Keys({key::kEsc});  // closing without moving: the first entry
  Snap();
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(AreaAt(0).BbsAreaNumber, 0);
  EXPECT_EQ(TextAt(Shot(0), 6, 39, 29), "Games");
  EXPECT_EQ(TextAt(Shot(1), 6, kValueCol, 4), "0");
  EXPECT_EQ(TextAt(Shot(1), 6, 39, 29), "Pass Through Area");
}

TEST_F(Areas, AnEmptyNameAddsNothingAndABlankedNameKeepsTheRecord) {
  AreaRecord stored = MakeArea("FDN", 1);
  stored.raw[300] = 0x42;
  PutAreas({stored});
  std::string before = Bytes("TICAREAS.DAT");
  term.Keys({key::kDown, key::kEnter});  // Add New
  Choose(5);
  term.Keys({key::kEsc});
  NewForm();
  term.Keys({key::kUp, key::kEnter});  // FDN
  Choose(1), term.Keys({key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter});
  Choose(6);
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(Bytes("TICAREAS.DAT"), before);
}

TEST_F(Areas, NoFileIsWrittenForANewAreaLeftEmpty) {
  term.Keys({key::kEnter, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_FALSE(Exists("TICAREAS.DAT"));
}

TEST_F(Areas, DownlinksRefuseDuplicatesAndAddressesWithoutAZoneAndReuseFreedSlots) {
  AreaRecord stored = MakeArea("FDN", 1);
  stored.Downlinks[0] = {2, 250, 1, 0};
  stored.Downlinks[1] = {2, 250, 2, 0};
  stored.Downlinks[2] = {2, 250, 3, 0};
  PutAreas({stored});
  term.Keys({key::kEnter});
  Choose(8);
  Snap();
  term.Keys({key::kDown, key::kAltD});  // removes 2:250/2
  Snap();
  term.Keys({key::kEnd, key::kEnter});
  Type("2:250/3");  // already there
  term.Keys({key::kEnd, key::kEnter});
  Type("250/9");  // no zone: refused with a message
  term.Keys({key::kEnter});
  term.Keys({key::kEnd, key::kEnter});
  Type("2:250/4");                     // into the freed slot 2
  term.Keys({key::kEnd, key::kAltD});  // Alt+D on Add New: nothing
  term.Keys({key::kF10});              // F10 only shows the list again
  Snap();
  term.Keys({key::kEsc, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));

  AreaRecord a = AreaAt(0);
  EXPECT_EQ(FormatAddress(a.Downlinks[0]), "2:250/1");
  EXPECT_EQ(FormatAddress(a.Downlinks[1]), "2:250/4");
  EXPECT_EQ(FormatAddress(a.Downlinks[2]), "2:250/3");
  for (size_t i = 3; i < 30; ++i) EXPECT_TRUE(a.Downlinks[i].IsEmpty()) << i;
  EXPECT_EQ(TextAt(Shot(0), 7, 11, 29), "   2:250/2");
  EXPECT_EQ(TextAt(Shot(1), 7, 11, 29), "   2:250/3");
  EXPECT_EQ(TextAt(Shot(2), 7, 11, 29), "   2:250/4");
  EXPECT_EQ(TextAt(Shot(2), 9, 11, 29), "   Add New Node");
}

TEST_F(Areas, AFullDownlinkListTakesNoMore) {
  AreaRecord stored = MakeArea("FDN", 1);
  for (size_t i = 0; i < 30; ++i) stored.Downlinks[i] = {2, 250, uint16_t(i + 1), 0};
  PutAreas({stored});
  std::string before = Bytes("TICAREAS.DAT");
  term.Keys({key::kEnter});
  Choose(8);
  term.Keys({key::kEnd, key::kEnter});
  Type("2:250/99");
  term.Keys({key::kEsc, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(Bytes("TICAREAS.DAT"), before);
}

TEST_F(Areas, TheAreaChosenLastIsHighlightedAgain) {
  PutAreas({MakeArea("A1"), MakeArea("A2"), MakeArea("A3"), MakeArea("A4"), MakeArea("A5")});
  term.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter, key::kEsc});
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(session.last_area, 4);
  for (size_t i : {0, 1}) {
    EXPECT_EQ(Shot(i).AttrAt(12, 10), look::kListHighlight) << i;
    EXPECT_EQ(Shot(i).AttrAt(12, 9), look::kList) << i;
  }
}

TEST_F(Areas, DeletingTheOnlyAreaRemovesTheFile) {
  PutAreas({MakeArea("FDN")});
  term.Keys({key::kAltD, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_FALSE(Exists("TICAREAS.DAT"));
  EXPECT_FALSE(Exists("TICAREAS.$$$"));
}

TEST_F(Areas, AnAreaFileWithAPartialRecordShowsTheWholeOnesAndIsLeftAsItWas) {
  PutAreas({MakeArea("ONE"), MakeArea("TWO")});
  std::string bytes = Bytes("TICAREAS.DAT") + std::string(100, '\x33');
  Put("TICAREAS.DAT", bytes);
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(TextAt(Shot(0), 6, 11, 29), "   ONE");
  EXPECT_EQ(TextAt(Shot(0), 7, 11, 29), "   TWO");
  EXPECT_EQ(TextAt(Shot(0), 8, 11, 29), "   Add New Area");
  EXPECT_EQ(Bytes("TICAREAS.DAT"), bytes);
}

TEST_F(Areas, FileAreaNamesWithoutTheirEndingZeroAreCut) {
  Put("BBS/MWORK/FAREA.DAT", std::string(4096, 'N'));
  PutAreas({MakeArea("FDN", 1)});
  term.Keys({key::kEnter});
  Snap();
  Choose(2);
  Snap();
  term.Keys({key::kDown, key::kEnter, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(TextAt(Shot(0), 6, 39, 29), std::string(29, 'N'));
  EXPECT_EQ(TextAt(Shot(1), 7, 11, 44), "1  " + std::string(41, 'N'));
  EXPECT_EQ(AreaAt(0).BbsAreaNumber, 1);
}

TEST_F(Areas, AWrongBbsPathOffersOnlyPassThrough) {
  config.BbsPath = dir.Sub("NOWHERE\\");
  Put("TICBBS.DAT", AsBytes(EncodeSystemConfig(config)));
  term.Keys({key::kEnter});
  Choose(2);
  Snap();
  term.Keys({key::kDown, key::kEnter, key::kEsc});
  term.Type("X");
  term.Keys({key::kEnter, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  EXPECT_EQ(TextAt(Shot(0), 25, 1, 80), "Sorry, but the path to TriBBS is invalid");
  EXPECT_EQ(TextAt(Shot(0), 7, 11, 44), "");
}

// [bbs] without_tribbs: no board is looked for, so none of its files is
// reported missing, and pass-through is the only file area offered.
TEST_F(Areas, WithoutTribbsNoBoardFileIsLookedFor) {
  config.BbsPath = "";
  Put("TICBBS.DAT", AsBytes(EncodeSystemConfig(config)));
  session.without_tribbs = true;
  Snap();
  term.Keys({key::kEnter});
  Choose(2);
  Snap();
  term.Keys({key::kDown, key::kEnter, key::kEsc});
  term.Type("X");
  term.Keys({key::kEnter, key::kEsc, key::kEsc});
  EXPECT_TRUE(EditAreas(session));
  for (size_t shot = 0; shot < 2; ++shot) {
    for (int row = 1; row <= 25; ++row) {
      const std::string text = Shot(shot).Text(row);
      EXPECT_EQ(text.find("Error"), std::string::npos) << row << ": " << text;
      EXPECT_EQ(text.find("Sorry"), std::string::npos) << row << ": " << text;
    }
  }
  EXPECT_EQ(TextAt(Shot(1), 6, 11, 44), "0  Pass Through File Area");
  EXPECT_EQ(TextAt(Shot(1), 7, 11, 44), "");
}

}  // namespace
