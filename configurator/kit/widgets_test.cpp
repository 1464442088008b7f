#include <gtest/gtest.h>

#include "configurator/kit/browser.h"
#include "configurator/kit/input_field.h"
#include "configurator/kit/keys.h"
#include "configurator/kit/message_box.h"
#include "configurator/kit/pick_list.h"

namespace {

constexpr int kSnap = ScriptedTerminal::kSnap;

TEST(PickList, ClosesOnItsFourKeysWithTheHighlightedPosition) {
  for (int closing : {key::kEnter, key::kEsc, key::kF10, key::kAltD}) {
    ScriptedTerminal term{key::kDown, key::kDown, 'x', key::kF1, key::kTab, closing};
    Ui ui(term);
    PickResult r = RunPickList(ui, 10, 5, 40, 20, " Areas ", {"   A", "   B", "   C", "   D"});
    EXPECT_EQ(r.key, closing);
    EXPECT_EQ(r.position, 3);
    EXPECT_EQ(term.pending(), 0u);
  }
}

TEST(PickList, ShowsEntriesInItsWindowAndStartsWhereAsked) {
  ScriptedTerminal term{kSnap, key::kEnter};
  Ui ui(term);
  std::vector<std::string> entries;
  for (int i = 1; i <= 20; ++i) entries.push_back("   Entry " + std::to_string(i));
  PickResult r = RunPickList(ui, 10, 5, 40, 20, " Areas ", entries, 18);
  EXPECT_EQ(r.position, 18);
  const CellScreen& s = term.shots()[0];
  EXPECT_EQ(s.Text(5, 10, 31),
            "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 Areas "
            "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  // Fourteen rows: the highlight on entry 18 brings entries 5 to 18 into view.
  EXPECT_EQ(s.Text(6, 11, 11), "   Entry 5 ");
  EXPECT_EQ(s.Text(19, 11, 11), "   Entry 18");
  EXPECT_EQ(s.AttrAt(11, 19), look::kListHighlight);
  EXPECT_EQ(s.At(40, 20).ch, 0xD9);
}

TEST(PickList, MovesWithinItsEntries) {
  ScriptedTerminal term{key::kUp, key::kPgDn, key::kDown, key::kEnter};
  Ui ui(term);
  EXPECT_EQ(RunPickList(ui, 10, 5, 40, 20, "", {"a", "b", "c"}).position, 3);
}

TEST(InputField, ShowsShadeOrBlankInTheColumnsTheTextLeaves) {
  CellScreen s;
  InputField shade(5, 2, 6, FieldFill::kShaded);
  shade.text = "AB";
  shade.Draw(s);
  EXPECT_EQ(s.Text(2, 5, 6), "AB\xB0\xB0\xB0\xB0");
  InputField blank(5, 3, 6, FieldFill::kBlank);
  blank.text = "Yes";
  blank.Draw(s);
  EXPECT_EQ(s.Text(3, 5, 6), "Yes   ");
  EXPECT_EQ(s.AttrAt(5, 3), look::kField);
}

TEST(InputField, EveryControlKeyEndsEditingAndKeepsTheText) {
  for (int ending : {key::kEnter, key::kEsc, key::kTab, key::kShiftTab, key::kUp, key::kDown}) {
    ScriptedTerminal term;
    term.Type("abc");
    term.Keys({ending, 'z'});
    Ui ui(term);
    InputField f(10, 5, 20, FieldFill::kShaded);
    f.text = "x";
    f.Edit(ui);
    EXPECT_EQ(f.text, "xabc");
    EXPECT_EQ(term.pending(), 1u);  // nothing read after the ending key
  }
}

TEST(InputField, EditsWithinItsWidth) {
  struct Case {
    std::string start;
    std::vector<int> keys;
    FieldCase letter_case;
    FieldChars chars;
    std::string result;
  };
  const Case cases[] = {
      {"", {'a', 'b', 'c', 'd', 'e', 'f', 'g'}, FieldCase::kAsTyped, FieldChars::kAny, "abcde"},
      {"abc", {key::kBackspace, 'X'}, FieldCase::kAsTyped, FieldChars::kAny, "abX"},
      {"abc",
       {key::kHome, key::kDelete, key::kRight, 'Q'},
       FieldCase::kAsTyped,
       FieldChars::kAny,
       "bQc"},
      {"", {'f', 'd', 'n', '-', '1'}, FieldCase::kUpper, FieldChars::kAny, "FDN-1"},
      {"", {'1', 'x', '2'}, FieldCase::kAsTyped, FieldChars::kDigits, "12"},
      {"abcdefgh", {key::kBackspace}, FieldCase::kAsTyped, FieldChars::kAny, "abcdefg"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal term;
    for (int k : c.keys) term.Keys({k});
    term.Keys({key::kEnter});
    Ui ui(term);
    InputField f(10, 5, 5, FieldFill::kShaded, c.letter_case, c.chars);
    f.text = c.start;
    f.Edit(ui);
    EXPECT_EQ(f.text, c.result);
  }
}

TEST(InputField, AWideFieldIsCutAtTheScreenEdgeAndScrolls) {
  ScriptedTerminal term;
  std::string typed(60, 'a');
  typed.back() = 'Z';
  term.Type(typed);
  term.Keys({kSnap, key::kEnter});
  Ui ui(term);
  InputField f(34, 7, 60, FieldFill::kShaded);
  EXPECT_EQ(f.shown_width(), 47);
  f.Edit(ui);
  EXPECT_EQ(f.text, typed);
  EXPECT_EQ(term.shots()[0].At(79, 7).ch, 'Z');
  EXPECT_EQ(ui.screen().At(80, 7).ch, 'a');  // drawn from its start again afterwards
}

TEST(MessageBox, ShowsTitleLinesAndButtonAndClosesOnEnterEscOrBlank) {
  for (int closing : {key::kEnter, key::kEsc, int(' ')}) {
    ScriptedTerminal term{'x', kSnap, closing};
    Ui ui(term);
    CellScreen before = ui.screen();
    ShowMessageBox(ui, "Ferro 2.50 Beta 7", {"", "  Hello there  ", ""});
    EXPECT_EQ(term.pending(), 0u);
    std::string all;
    for (int r = 1; r <= 25; ++r) all += term.shots()[0].Text(r) + "\n";
    EXPECT_NE(all.find("Ferro 2.50 Beta 7"), std::string::npos);
    EXPECT_NE(all.find("  Hello there  "), std::string::npos);
    EXPECT_NE(all.find("OK"), std::string::npos);
    EXPECT_EQ(ui.screen().Text(12), before.Text(12));
  }
}

TEST(Browser, ShowsTheFileOverTheWholeScreenAndScrolls) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("Line " + std::to_string(i));
  ScriptedTerminal term{kSnap, key::kDown, key::kDown, kSnap, key::kEnd, kSnap, key::kEsc};
  Ui ui(term);
  BrowseText(ui, "FERRO.DOC", lines);
  EXPECT_NE(term.shots()[0].Text(1).find("FERRO.DOC"), std::string::npos);
  EXPECT_EQ(term.shots()[0].Text(2, 2, 7), "Line 1 ");
  EXPECT_EQ(term.shots()[1].Text(2, 2, 7), "Line 3 ");
  EXPECT_EQ(term.shots()[2].Text(24, 2, 7), "Line 40");
}

// A terminal of 24 rows shows every row but 24 (the desktop's frame line);
// its last line is the help line.
TEST(Screen, ATerminalOf24RowsLeavesOutRow24) {
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(LineOfRow(row, 25), row);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(LineOfRow(row, 24), row);
  EXPECT_EQ(LineOfRow(24, 24), 0);
  EXPECT_EQ(LineOfRow(25, 24), 24);
  EXPECT_EQ(LineOfRow(25, 50), 25);
}

// On 24 rows the text ends on row 23 and every line can still be reached.
TEST(Browser, On24RowsTheTextEndsAboveTheRowNotShown) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("Line " + std::to_string(i));
  ScriptedTerminal term{kSnap, key::kPgDn, kSnap, key::kEnd, kSnap, key::kEsc};
  term.SetRows(24);
  Ui ui(term);
  BrowseText(ui, "FERRO.DOC", lines);
  EXPECT_EQ(term.shots()[0].Text(23, 2, 7), "Line 22");
  EXPECT_EQ(term.shots()[0].Text(24, 2, 7), "       ");
  EXPECT_EQ(term.shots()[0].At(1, 25).ch, 0xC0);  // the bottom border, shown on line 24
  EXPECT_EQ(term.shots()[1].Text(2, 2, 7), "Line 23");
  EXPECT_EQ(term.shots()[2].Text(23, 2, 7), "Line 60");
}

TEST(Ui, F1ShowsTheTopicInForceOnceAndTheTopicBeforeComesBack) {
  ScriptedTerminal term{key::kF1, 'a', key::kF1, key::kF1, 'b', 'c'};
  Ui ui(term);
  std::vector<std::string> shown;
  std::vector<int> keys_in_help;
  ui.SetHelpViewer([&](const std::string& topic) {
    shown.push_back(topic);
    keys_in_help.push_back(ui.ReadKey());  // F1 in the help is only a key
  });
  {
    HelpTopic outer(ui, "4");
    EXPECT_EQ(ui.ReadKey(), 'b');
    {
      HelpTopic inner(ui, "4.1");
      EXPECT_EQ(ui.ReadKey(), 'c');
    }
    EXPECT_EQ(ui.help_topic(), "4");
  }
  EXPECT_EQ(ui.help_topic(), "");
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "4"}));
  EXPECT_EQ(keys_in_help, (std::vector<int>{'a', key::kF1}));
}

TEST(Ui, ConsoleLinesShowOnTheBottomRow) {
  ScriptedTerminal term{kSnap, key::kEnter};
  Ui ui(term);
  ui.console().Line("Sorry, but the path to TriBBS is invalid");
  ui.ReadKey();
  EXPECT_EQ(term.shots()[0].Text(25, 1, 40), "Sorry, but the path to TriBBS is invalid");
}

}  // namespace
