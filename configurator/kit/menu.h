// Menus: the pop-up menu that every editor form is built on, and the menu
// bar with its pull-downs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "configurator/kit/ui.h"

struct MenuItem {
  std::string label;
  int number = 0;    // what choosing the item answers
  std::string help;  // shown on row 25 while the item is highlighted
  bool selectable = true;
};

// A framed menu with its top-left corner at (col, row): one line per item,
// as wide as the longest label. The highlight stays where it was between
// activations.
class PopupMenu {
 public:
  PopupMenu(std::string title, int col, int row) : title_(std::move(title)), col_(col), row_(row) {}

  void AddItem(std::string label, int number, std::string help);
  // An empty line that cannot be chosen.
  void AddGap();

  // The inside is at least this many columns wide.
  void SetMinimumWidth(int columns) { min_width_ = columns; }
  // Drawn over the menu each time it is drawn (a form's value fields).
  void SetDecoration(std::function<void(CellScreen&)> draw) { decoration_ = std::move(draw); }
  // F10 answers 0 as Esc does.
  void LeaveOnF10() { leave_on_f10_ = true; }

  // Saves the screen beneath and draws the menu.
  void Show(Ui& ui);
  // Lets the user choose: the chosen item's number, or 0 for Esc. With
  // `typed`, a typed character chooses the highlighted item too and is
  // put there (key::kNone when Enter chose).
  int Activate(Ui& ui, int* typed = nullptr);
  // Puts back what the menu covered.
  void Remove(Ui& ui);

  // Screen row of the item with this number, and the screen column of a
  // column of the menu window (column 1 is its left border).
  int RowOf(int number) const;
  int ColumnOf(int window_column) const { return col_ + window_column - 1; }

 private:
  void Draw(CellScreen& s) const;
  void Step(int direction);

  std::string title_;
  int col_, row_;
  std::vector<MenuItem> items_;
  int current_ = -1;
  int min_width_ = 0;
  bool leave_on_f10_ = false;
  std::function<void(CellScreen&)> decoration_;
  CellScreen under_;
};

// The bar on row 1. Each bar item opens its pull-down; only the numbers of
// pull-down items come back. The highlighted bar item and each pull-down's
// highlight stay between activations.
class MenuBar {
 public:
  void AddPullDown(std::string label, std::string help, std::vector<MenuItem> items);

  // With `enter_queued` the highlighted item's pull-down is open at once.
  // Answers the chosen number, or 0 for Esc on the bar.
  int Activate(Ui& ui, bool enter_queued);
  // Draws the bar with no item highlighted.
  void Draw(CellScreen& s) const;

  // Screen column where the bar item starts (index from 0).
  int ColumnOf(size_t index) const;

 private:
  struct PullDown {
    std::string label, help;
    std::vector<MenuItem> items;
    size_t current = 0;
  };
  void DrawBar(CellScreen& s, int highlighted) const;
  void DrawPullDown(CellScreen& s, size_t index) const;

  std::vector<PullDown> pulls_;
  size_t current_ = 0;
};
