#include "configurator/kit/menu.h"

#include <gtest/gtest.h>

#include "configurator/kit/keys.h"

namespace {

constexpr int kSnap = ScriptedTerminal::kSnap;

std::string HelpLine(const CellScreen& s) {
  std::string row = s.Text(25);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

PopupMenu ThreeItems() {
  PopupMenu menu("Title", 10, 3);
  menu.AddGap();
  menu.AddItem(" One   ", 1, "First help");
  menu.AddItem(" Two   ", 2, "Second help");
  menu.AddItem(" Three ", 3, "Third help");
  menu.AddGap();
  return menu;
}

TEST(PopupMenu, ItemsSitBetweenEmptyLinesWithTheirHelpOnRow25) {
  ScriptedTerminal term{kSnap, key::kEsc};
  Ui ui(term);
  PopupMenu menu = ThreeItems();
  menu.Show(ui);
  EXPECT_EQ(menu.Activate(ui), 0);
  const CellScreen& s = term.shots().at(0);
  EXPECT_EQ(s.Text(3, 10, 9), "\xDA\xC4Title\xC4\xBF");
  EXPECT_EQ(s.Text(4, 11, 7), "       ");
  EXPECT_EQ(s.Text(5, 11, 7), " One   ");
  EXPECT_EQ(s.Text(8, 11, 7), "       ");
  EXPECT_EQ(menu.RowOf(1), 5);
  EXPECT_EQ(s.AttrAt(11, 5), look::kMenuHighlight);
  EXPECT_EQ(s.AttrAt(11, 6), look::kMenu);
  EXPECT_EQ(HelpLine(s), "First help");
}

TEST(PopupMenu, MovingSkipsTheEmptyItemsAndWraps) {
  struct Case {
    std::vector<int> keys;
    int chosen;
  };
  const Case cases[] = {
      {{key::kEnter}, 1},
      {{key::kDown, key::kEnter}, 2},
      {{key::kUp, key::kEnter}, 3},  // from the first item round to the last
      {{key::kDown, key::kDown, key::kDown, key::kEnter}, 1},
      {{key::kEnd, key::kEnter}, 3},
      {{key::kDown, key::kHome, key::kEnter}, 1},
      {{key::kDown, key::kEsc}, 0},
  };
  for (const Case& c : cases) {
    ScriptedTerminal term;
    for (int k : c.keys) term.Keys({k});
    Ui ui(term);
    PopupMenu menu = ThreeItems();
    menu.Show(ui);
    EXPECT_EQ(menu.Activate(ui), c.chosen);
  }
}

// A form's menu: a typed character chooses the highlighted item and is
// handed on; without asking for that, typing does nothing.
TEST(PopupMenu, ATypedCharacterChoosesTheItemWhenAsked) {
  ScriptedTerminal term{key::kDown, 'c', key::kDown, 'x', key::kEnter};
  Ui ui(term);
  PopupMenu menu = ThreeItems();
  menu.Show(ui);
  int typed = 0;
  EXPECT_EQ(menu.Activate(ui, &typed), 2);
  EXPECT_EQ(typed, 'c');
  EXPECT_EQ(menu.Activate(ui), 3);  // 'x' is passed over
  EXPECT_EQ(term.pending(), 0u);

  ScriptedTerminal enter{key::kEnter};
  Ui ui2(enter);
  PopupMenu again = ThreeItems();
  again.Show(ui2);
  EXPECT_EQ(again.Activate(ui2, &typed), 1);
  EXPECT_EQ(typed, key::kNone);
}

TEST(PopupMenu, KeepsItsHighlightAndPutsBackWhatItCovered) {
  ScriptedTerminal term{key::kDown, key::kEnter, key::kDown, key::kEnter};
  Ui ui(term);
  ui.screen().Fill(1, 1, 80, 25, 176, 15);
  CellScreen before = ui.screen();
  PopupMenu menu = ThreeItems();
  menu.Show(ui);
  EXPECT_EQ(menu.Activate(ui), 2);
  EXPECT_EQ(menu.Activate(ui), 3);
  menu.Remove(ui);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ui.screen().Text(r), before.Text(r));
}

MenuBar TwoPullDowns() {
  MenuBar bar;
  bar.AddPullDown("  File  ", "File Menu", {{" Read ", 3, "Reads"}, {" Exit ", 1, "Leaves"}});
  bar.AddPullDown("  System  ", "System Menu", {{" Options ", 2, "Sets"}});
  return bar;
}

TEST(MenuBar, QueuedEnterOpensThePullDownAtOnce) {
  ScriptedTerminal term{kSnap, key::kDown, kSnap, key::kEsc, kSnap, key::kRight, kSnap, key::kEsc};
  Ui ui(term);
  MenuBar bar = TwoPullDowns();
  EXPECT_EQ(bar.Activate(ui, /*enter_queued=*/true), 0);
  ASSERT_EQ(term.shots().size(), 4u);
  EXPECT_EQ(term.shots()[0].Text(1, 1, 18), "  File    System  ");
  EXPECT_EQ(term.shots()[0].Text(3, 2, 6), " Read ");
  EXPECT_EQ(HelpLine(term.shots()[0]), "Reads");
  EXPECT_EQ(HelpLine(term.shots()[1]), "Leaves");
  // Esc closes the pull-down; the bar's own help line shows.
  EXPECT_EQ(HelpLine(term.shots()[2]), "File Menu");
  EXPECT_EQ(term.shots()[2].Text(3, 2, 6), std::string(6, ' '));
  EXPECT_EQ(HelpLine(term.shots()[3]), "System Menu");
  EXPECT_EQ(term.shots()[3].AttrAt(9, 1), look::kMenuHighlight);
}

TEST(MenuBar, AnswersTheItemNumberAndRemembersWhereItWas) {
  ScriptedTerminal term{key::kDown, key::kEnter, kSnap, key::kEnter};
  Ui ui(term);
  MenuBar bar = TwoPullDowns();
  EXPECT_EQ(bar.Activate(ui, true), 1);
  EXPECT_EQ(bar.Activate(ui, true), 1);  // the highlight stayed on Exit
  EXPECT_EQ(HelpLine(term.shots()[0]), "Leaves");
}

TEST(MenuBar, WithoutTheQueuedEnterTheBarWaits) {
  ScriptedTerminal term{kSnap, key::kRight, key::kEnter, key::kEnter};
  Ui ui(term);
  MenuBar bar = TwoPullDowns();
  EXPECT_EQ(bar.Activate(ui, false), 2);
  EXPECT_EQ(HelpLine(term.shots()[0]), "File Menu");
}

}  // namespace
