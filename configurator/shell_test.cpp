#include "configurator/shell.h"

#include <vector>

#include "tests/support/editor_test_support.h"

namespace {

using Shell = EditorTest;

TEST(FormatThousands, PutsACommaBeforeEachGroupOfThree) {
  struct Case {
    int64_t value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {999, "999"},
                        {1000, "1,000"},
                        {654321, "654,321"},
                        {1234567, "1,234,567"},
                        {-1000, "-1,000"},
                        {2147483647, "2,147,483,647"}};
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.value), c.text);
}

TEST(Desktop, EveryRowHasItsCharactersAndAttributes) {
  ScriptedTerminal term;
  Ui ui(term);
  PaintDesktop(ui);
  const CellScreen& s = ui.screen();
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(s.At(col, 1).ch, ' ');
    EXPECT_EQ(s.AttrAt(col, 1), 7);
    EXPECT_EQ(s.At(col, 2).ch, 205);
    EXPECT_EQ(s.AttrAt(col, 2), 1);
    EXPECT_EQ(s.At(col, 3).ch, 176);
    EXPECT_EQ(s.AttrAt(col, 3), 15);
    EXPECT_EQ(s.At(col, 25).ch, ' ');
    EXPECT_EQ(s.AttrAt(col, 25), 7);
    bool line = col <= 60 || col >= 75;
    if (line) {
      EXPECT_EQ(s.At(col, 24).ch, 196) << col;
      EXPECT_EQ(s.AttrAt(col, 24), 1) << col;
    }
  }
  EXPECT_EQ(s.At(61, 24).ch, 180);
  EXPECT_EQ(s.At(74, 24).ch, 195);
  EXPECT_EQ(s.AttrAt(61, 24), 1);
  EXPECT_EQ(s.AttrAt(74, 24), 1);
  EXPECT_EQ(s.Text(24, 62, 12), "   Ferro    ");
  EXPECT_EQ(s.AttrAt(62, 24), 15);

  EXPECT_EQ(s.Text(10, 31, 19), "Ferro Configuration");
  EXPECT_EQ(s.At(30, 10).ch, 176);
  EXPECT_EQ(s.AttrAt(31, 10), 112);
  EXPECT_EQ(s.AttrAt(49, 10), 112);
  EXPECT_EQ(s.AttrAt(50, 10), 15);
  // The figure moves while the test runs, so read it back from the screen
  // and check its form and its centring.
  std::string row = s.Text(12, 1, 80);
  size_t from = row.find("Memory Free : ");
  ASSERT_NE(from, std::string::npos) << row;
  size_t to = row.find_first_not_of("0123456789,", from + 14);
  std::string memory = row.substr(from, to - from);
  EXPECT_GT(memory.size(), 14u) << row;
  int col = CentredColumn(memory.size());
  EXPECT_EQ(int(from) + 1, col);
  EXPECT_EQ(s.AttrAt(col, 12), 112);
  EXPECT_NE(s.At(col - 1, 11).ch, ' ');  // the notice is centred on row 11 too
  EXPECT_GT(MemoryFree(), 0);
}

TEST_F(Shell, EscOnTheBarLeavesAsExitDoes) {
  term.Keys({key::kEsc, key::kEsc});
  EXPECT_EQ(RunConfigurator(session), 0);
  EXPECT_TRUE(term.left());
  EXPECT_EQ(term.pending(), 0u);

  ScriptedTerminal term2{key::kDown, key::kEnter};
  Ui ui2(term2);
  Session session2(ui2);
  EXPECT_EQ(RunConfigurator(session2), 0);
  EXPECT_EQ(term2.pending(), 0u);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST_F(Shell, ImportRaidShowsTheNotPresentBoxAndTheMenuOpensAgain) {
  Snap();
  term.Keys({key::kRight, key::kRight, key::kDown, key::kEnter});  // Areas, Import RAID Format
  Snap();
  term.Keys({key::kEnter});
  Snap();
  term.Keys({key::kEsc, key::kEsc});
  RunConfigurator(session);
  EXPECT_TRUE(ListDir(dir.path()).empty());

  EXPECT_EQ(TextAt(Shot(0), 25, 1, 80), "Reads Documentation");  // File open at once
  std::string box;
  for (int r = 1; r <= 25; ++r) box += Shot(1).Text(r) + "\n";
  EXPECT_NE(box.find("Ferro 2.50 Beta 7"), std::string::npos);
  EXPECT_NE(box.find("  Sorry, that feature is not present "), std::string::npos);
  EXPECT_NE(box.find("  in the current beta."), std::string::npos);
  // Back on the desktop, the Areas pull-down is open again where it was.
  EXPECT_EQ(TextAt(Shot(2), 25, 1, 80), "Imports RAID Formatted Text File");
  EXPECT_EQ(Shot(2).Text(10, 31, 19), "Ferro Configuration");
}

TEST_F(Shell, TheMenuTableReachesEveryEditor) {
  // System > Archivers, then Nodes > Uplink Editor: each writes or reads
  // its own file and comes back to the menu.
  term.Keys({key::kRight, key::kDown, key::kDown, key::kDown, key::kEnter, key::kEsc});
  term.Keys({key::kRight, key::kRight, key::kDown, key::kEnter});
  Snap();
  term.Keys({key::kEsc, key::kEsc, key::kEsc});
  RunConfigurator(session);
  EXPECT_TRUE(Exists("TICCOMP.DAT"));
  EXPECT_NE(Shot(0).Text(5).find(" Uplinks "), std::string::npos);
}

TEST_F(Shell, AMissingManualNamesTheFile) {
  Snap();
  term.Keys({key::kEnter});
  ShowManual(ui, "FERRO.DOC");
  std::string box;
  for (int r = 1; r <= 25; ++r) box += Shot(0).Text(r) + "\n";
  EXPECT_NE(box.find("Ferro 2.50 Beta 7 Sorry "), std::string::npos);
  EXPECT_NE(box.find("  Sorry, but FERRO.DOC is not found.  "), std::string::npos);
}

TEST_F(Shell, TheManualIsShownLineByLine) {
  Put("FERRO.DOC", "FERRO\r\n\r\nThe file-echo processor.\r\n" + std::string(300, 'x') + "\r\n");
  Snap();
  term.Keys({key::kEsc});
  ShowManual(ui, "FERRO.DOC");
  EXPECT_NE(Shot(0).Text(1).find("FERRO.DOC"), std::string::npos);
  EXPECT_EQ(TextAt(Shot(0), 2, 2, 78), "FERRO");
  EXPECT_EQ(TextAt(Shot(0), 3, 2, 78), "");
  EXPECT_EQ(TextAt(Shot(0), 4, 2, 78), "The file-echo processor.");
  EXPECT_EQ(Shot(0).Text(5, 2, 78), std::string(78, 'x'));
}

// The data directory's own manual wins; without one, the installed copy is
// shown under the same name; with neither, the box names the file.
TEST_F(Shell, TheInstalledManualIsShownWhenTheDataDirectoryHasNone) {
  TempDir share;
  WriteFileBytes(share.Sub("FERRO.DOC"), "INSTALLED MANUAL\r\n");
  struct Case {
    std::string own;  // the data directory's FERRO.DOC, "" none
    std::string installed;
    std::string row2;
  } cases[] = {
      {"OWN MANUAL\r\n", share.Sub("FERRO.DOC"), "OWN MANUAL"},
      {"", share.Sub("FERRO.DOC"), "INSTALLED MANUAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row2);
    ::unlink(dir.Sub("FERRO.DOC").c_str());
    if (!c.own.empty()) Put("FERRO.DOC", c.own);
    Snap();
    term.Keys({key::kEsc});
    ShowManual(ui, "FERRO.DOC", c.installed);
  }
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(Shot(i).Text(1).find("FERRO.DOC"), std::string::npos);
    EXPECT_EQ(TextAt(Shot(i), 2, 2, 78), cases[i].row2);
  }
  ::unlink(dir.Sub("FERRO.DOC").c_str());
  Snap();
  term.Keys({key::kEnter});
  ShowManual(ui, "FERRO.DOC", share.Sub("MISSING.DOC"));
  std::string box;
  for (int r = 1; r <= 25; ++r) box += Shot(2).Text(r) + "\n";
  EXPECT_NE(box.find("  Sorry, but FERRO.DOC is not found.  "), std::string::npos);
}

// F1 shows the part of the manual that tells about the screen at hand:
// its section with the subsections, from the rule above its heading to the
// next section; a manual without sections is shown whole.
TEST_F(Shell, F1ShowsTheSectionOfTheScreenAtHand) {
  Put("FERRO.DOC", ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/configurator/FERRO.DOC"));
  struct Case {
    std::vector<int> to_screen;  // from the File pull-down, open at start
    std::string heading, first_entry, next_heading;
  };
  const Case cases[] = {
      {{}, " 4. ferrocfg", "Run `ferrocfg' in the data directory.", " 5. The data files"},
      {{key::kRight, key::kEnter},
       " 4.1 System > BBS Options",
       "  BBS Name ",
       " 4.2 System > Tic & Mail Options"},
      {{key::kRight, key::kDown, key::kDown, key::kDown, key::kEnter},
       " 4.4 System > Archivers",
       "The pack and unpack",
       " 4.5 "},
      {{key::kRight, key::kRight, key::kEnter},
       " 4.5 Areas > Edit Areas",
       "The keys of the list",
       " 4.6 "},
      {{key::kLeft, key::kDown, key::kEnter},
       " 4.6 Nodes > Node Editor and Uplink Editor",
       "The Node Editor keeps",
       " 5. The data files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    ScriptedTerminal keys;
    Ui here(keys);
    Session in(here);
    for (int k : c.to_screen) keys.Keys({k});
    // F1 again inside the help is only a key there.
    keys.Keys({key::kF1, ScriptedTerminal::kSnap, key::kF1, key::kEnd, ScriptedTerminal::kSnap,
               key::kEsc, ScriptedTerminal::kSnap});
    keys.Keys({key::kEsc, key::kEsc, key::kEsc, key::kEsc});
    RunConfigurator(in);
    ASSERT_EQ(keys.shots().size(), 3u);
    const CellScreen& top = keys.shots()[0];
    EXPECT_NE(top.Text(1).find("FERRO.DOC -" + c.heading), std::string::npos) << top.Text(1);
    const bool chapter = c.heading[3] == ' ';
    EXPECT_EQ(top.Text(2, 2, 10), std::string(10, chapter ? '=' : '-'));
    EXPECT_EQ(TextAt(top, 3, 2, 78), c.heading);
    std::string shown;
    for (int r = 4; r <= 24; ++r) shown += top.Text(r, 2, 78) + "\n";
    EXPECT_NE(shown.find(c.first_entry), std::string::npos) << shown;
    // The end of the section is the last page: the next heading is not in it.
    std::string last;
    for (int r = 2; r <= 24; ++r) last += keys.shots()[1].Text(r, 2, 78) + "\n";
    EXPECT_EQ(last.find(c.next_heading), std::string::npos) << last;
    // Esc goes back to the screen F1 was pressed on.
    EXPECT_EQ(keys.shots()[2].Text(1).find("FERRO.DOC"), std::string::npos);
  }
}

TEST_F(Shell, F1WithoutTheManualSaysSoAndAManualWithoutSectionsIsShownWhole) {
  Snap();
  term.Keys({key::kF1, ScriptedTerminal::kSnap, key::kEnter, key::kEsc, key::kEsc});
  RunConfigurator(session);
  std::string box;
  for (int r = 1; r <= 25; ++r) box += Shot(1).Text(r) + "\n";
  EXPECT_NE(box.find("  Sorry, but FERRO.DOC is not found.  "), std::string::npos) << box;

  Put("FERRO.DOC", "MY OWN NOTES\r\nfor this node\r\n");
  ScriptedTerminal keys{key::kF1, ScriptedTerminal::kSnap, key::kEsc, key::kEsc, key::kEsc};
  Ui here(keys);
  Session in(here);
  RunConfigurator(in);
  ASSERT_EQ(keys.shots().size(), 1u);
  EXPECT_EQ(TextAt(keys.shots()[0], 2, 2, 78), "MY OWN NOTES");
  EXPECT_EQ(TextAt(keys.shots()[0], 3, 2, 78), "for this node");
}

TEST_F(Shell, TheShippedManualIsDosTextOf78Columns) {
  std::string doc = ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/configurator/FERRO.DOC");
  ASSERT_FALSE(doc.empty());
  size_t start = 0, lines = 0;
  while (start < doc.size()) {
    size_t end = doc.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    EXPECT_LE(end - start, 78u) << doc.substr(start, end - start);
    EXPECT_EQ(doc.substr(start, end - start).find('\n'), std::string::npos);
    start = end + 2;
    ++lines;
  }
  Put("FERRO.DOC", doc);
  Snap();
  term.Keys({key::kEsc});
  ShowManual(ui, "FERRO.DOC");
  EXPECT_NE(Shot(0).Text(2).find("F E R R O"), std::string::npos);
  EXPECT_GT(lines, 100u);
}

}  // namespace
