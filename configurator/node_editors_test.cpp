#include "configurator/node_editors.h"

#include "config/list_records.h"
#include "tests/support/editor_test_support.h"

namespace {

using Nodes = EditorTest;

NodeRecord NodeAt(const std::string& bytes, size_t i) {
  return DecodeNodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * 120, 120);
}

NodeRecord StoredNode(const std::string& address, uint16_t routing) {
  NodeRecord n;
  n.Address = ParseAddress(address);
  n.Password = "OLDPW";
  n.RoutingType = routing;
  for (size_t i = 35; i < 120; ++i) n.raw[i] = 0x77;
  return n;
}

TEST(NodeChoices, RoutingAndKillFileTypesStepAsTheFormShowsThem) {
  EXPECT_EQ(NextRoutingType(3), 4);  // None -> Direct
  EXPECT_EQ(NextRoutingType(4), 1);  // Direct -> Hold
  EXPECT_EQ(NextRoutingType(1), 2);
  EXPECT_EQ(NextRoutingType(2), 3);
  EXPECT_EQ(NextRoutingType(0), 4);  // unset counts as None
  EXPECT_EQ(NextKillFileType(0), 1);
  EXPECT_EQ(NextKillFileType(1), 2);
  EXPECT_EQ(NextKillFileType(2), 1);
}

TEST_F(Nodes, ANewNodeIsAddedWithRoutingNoneAndNoKillFileType) {
  Snap();
  term.Keys({key::kEnter});  // the Add New entry, the only one
  Choose(1), Type("2:250/200");
  Choose(2), Type("secret");
  Choose(3);
  term.Keys({key::kEsc});
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditNodes(session));

  std::string bytes = Bytes("TICPASS.DAT");
  ASSERT_EQ(bytes.size(), 120u);
  NodeRecord n = NodeAt(bytes, 0);
  EXPECT_EQ(FormatAddress(n.Address), "2:250/200");
  EXPECT_EQ(n.Password, "secret");
  EXPECT_TRUE(n.UseLocalFlag);
  EXPECT_FALSE(n.UseKillFlag);
  EXPECT_EQ(n.RoutingType, 3);
  EXPECT_EQ(n.KillFileType, 0);
  EXPECT_EQ(bytes.substr(35), std::string(85, '\0'));

  EXPECT_EQ(TextAt(Shot(0), 6, 11, 29), "   Add New Node");
  EXPECT_EQ(TextAt(Shot(0), 25, 1, 80),
            "                      <F10> to Finish  <ALT-D> Delete Node");
  EXPECT_EQ(TextAt(Shot(1), 6, 11, 29), "   2:250/200");
  EXPECT_EQ(TextAt(Shot(1), 7, 11, 29), "   Add New Node");
  EXPECT_NE(Shot(1).Text(5).find(" Nodes "), std::string::npos);
}

TEST_F(Nodes, AStoredRoutingOfSevenShowsAsNoneAndIsSavedAsThree) {
  Put("TICPASS.DAT", AsBytes(EncodeNodeRecord(StoredNode("2:250/1", 7))));
  term.Keys({key::kEnter});
  Snap();
  Choose(6);  // kill file type 0 -> Delete
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditNodes(session));
  NodeRecord n = NodeAt(Bytes("TICPASS.DAT"), 0);
  EXPECT_EQ(n.RoutingType, 3);
  EXPECT_EQ(n.KillFileType, 1);
  EXPECT_EQ(n.Password, "OLDPW");
  EXPECT_EQ(Bytes("TICPASS.DAT").substr(35), std::string(85, '\x77'));
  EXPECT_EQ(TextAt(Shot(0), 9, 34, 10), "None");
  EXPECT_EQ(TextAt(Shot(0), 10, 34, 10), "");
  EXPECT_EQ(Shot(0).Text(5, 34, 8), "2:250/1\xB0");
}

TEST_F(Nodes, RoutingStepsFromNoneThroughDirectHoldAndCrash) {
  Put("TICPASS.DAT", AsBytes(EncodeNodeRecord(StoredNode("2:250/1", 3))));
  term.Keys({key::kEnter});
  for (int i = 0; i < 4; ++i) Choose(5), Snap();
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditNodes(session));
  const char* expected[] = {"Direct", "Hold", "Crash", "None"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(TextAt(Shot(i), 9, 34, 10), expected[i]);
}

TEST_F(Nodes, AnEmptyAddressAddsNothingAndKeepsAnExistingRecord) {
  std::string before = AsBytes(EncodeNodeRecord(StoredNode("2:250/1", 2)));
  Put("TICPASS.DAT", before);
  term.Keys({key::kEnter});  // the stored node
  Choose(1), term.Keys({key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace,
                        key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter});
  Choose(2), Type("new");
  term.Keys({key::kEsc});
  NewForm();
  term.Keys({key::kDown, key::kEnter});  // Add New
  Choose(2), Type("nobody");
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditNodes(session));
  EXPECT_EQ(Bytes("TICPASS.DAT"), before);
}

TEST_F(Nodes, TwoNodesWithOneAddressAreBothKept) {
  Put("TICPASS.DAT", AsBytes(EncodeNodeRecord(StoredNode("2:250/1", 3))));
  term.Keys({key::kDown, key::kEnter});
  Choose(1), Type("2:250/1");
  term.Keys({key::kEsc});
  Snap();
  term.Keys({key::kEsc});
  EXPECT_TRUE(EditNodes(session));
  EXPECT_EQ(Bytes("TICPASS.DAT").size(), 240u);
  EXPECT_EQ(TextAt(Shot(0), 6, 11, 29), "   2:250/1");
  EXPECT_EQ(TextAt(Shot(0), 7, 11, 29), "   2:250/1");
}

UplinkRecord StoredUplink(const std::string& address) {
  UplinkRecord u;
  u.Address = ParseAddress(address);
  u.Password = std::string(30, 'P');
  u.AreaListFile = "C:\\FIDO\\UPLINK.NA";
  for (size_t i = 100; i < 255; ++i) u.raw[i] = 0x55;
  return u;
}

TEST_F(Nodes, UplinksAreAddedWithTheirAreaList) {
  Put("TICLINK.DAT", AsBytes(EncodeUplinkRecord(StoredUplink("1:1/1"))));
  term.Keys({key::kDown, key::kEnter});
  Choose(1), Type("2:250/0.3");
  Choose(2), Type("pw");
  Choose(3), Type("c:\\fido\\areas.na");
  term.Keys({key::kEsc});
  NewForm();
  term.Keys({key::kUp, key::kEnter});  // the first uplink again: untouched
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_TRUE(EditUplinks(session));
  std::string bytes = Bytes("TICLINK.DAT");
  ASSERT_EQ(bytes.size(), 510u);
  EXPECT_EQ(bytes.substr(0, 255), AsBytes(EncodeUplinkRecord(StoredUplink("1:1/1"))));
  UplinkRecord u = DecodeUplinkRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + 255, 255);
  EXPECT_EQ(FormatAddress(u.Address), "2:250/0.3");
  EXPECT_EQ(u.Password, "pw");
  EXPECT_EQ(u.AreaListFile, "c:\\fido\\areas.na");
}

// The lists' hint names what Alt+D deletes there; the forms opened from
// them say that F10 leaves, and the hint goes with the form.
TEST_F(Nodes, TheHintsSayWhatTheKeysDoInTheListsAndTheirForms) {
  struct Case {
    Status (*edit)(Session&);
    const char* list_hint;
  };
  const Case cases[] = {{EditNodes, "<F10> to Finish  <ALT-D> Delete Node"},
                        {EditUplinks, "<F10> to Finish  <ALT-D> Delete Uplink"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_hint);
    ScriptedTerminal keys{ScriptedTerminal::kSnap, key::kEnter, ScriptedTerminal::kSnap, key::kEsc,
                          ScriptedTerminal::kSnap, key::kEsc};
    Ui here(keys);
    Session in(here);
    EXPECT_TRUE(c.edit(in));
    ASSERT_EQ(keys.shots().size(), 3u);
    const std::string list_hint = c.list_hint;
    EXPECT_EQ(keys.shots()[0].Text(25, CentredColumn(list_hint.size()), int(list_hint.size())),
              list_hint);
    EXPECT_EQ(keys.shots()[1].Text(23, 33, 15), "<F10> to Finish");
    EXPECT_EQ(keys.shots()[2].Text(23, 33, 15), std::string(15, ' '));  // the screen as it was
  }
}

TEST_F(Nodes, DeletingTheOnlyUplinkRemovesTheFileButAltDOnAddNewKeepsIt) {
  std::string one = AsBytes(EncodeUplinkRecord(StoredUplink("1:1/1")));
  Put("TICLINK.DAT", one);
  term.Keys({key::kDown, key::kAltD, key::kEsc});
  EXPECT_TRUE(EditUplinks(session));
  EXPECT_EQ(Bytes("TICLINK.DAT"), one);

  term.Keys({key::kAltD, key::kF10});
  EXPECT_TRUE(EditUplinks(session));
  EXPECT_FALSE(Exists("TICLINK.DAT"));
  EXPECT_FALSE(Exists("TICLINK.$$$"));
}

}  // namespace
