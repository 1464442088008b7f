#include "configurator/kit/menu.h"

#include <algorithm>

#include "configurator/kit/keys.h"

void PopupMenu::AddItem(std::string label, int number, std::string help) {
  items_.push_back(MenuItem{std::move(label), number, std::move(help), true});
  if (current_ < 0) current_ = int(items_.size()) - 1;
}

void PopupMenu::AddGap() { items_.push_back(MenuItem{"", 0, "", false}); }

int PopupMenu::RowOf(int number) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].selectable && items_[i].number == number) return row_ + 1 + int(i);
  return row_;
}

void PopupMenu::Draw(CellScreen& s) const {
  size_t width = title_.size() + 2;
  for (const MenuItem& item : items_) width = std::max(width, item.label.size());
  width = std::max(width, size_t(std::max(min_width_, 0)));
  int col2 = col_ + int(width) + 1;
  int row2 = row_ + int(items_.size()) + 1;
  DrawWindow(s, col_, row_, col2, row2, look::kMenu, title_);
  for (size_t i = 0; i < items_.size(); ++i) {
    uint8_t attr = int(i) == current_ ? look::kMenuHighlight : look::kMenu;
    int row = row_ + 1 + int(i);
    if (int(i) == current_) s.Fill(col_ + 1, row, col2 - 1, row, ' ', attr);
    s.Write(col_ + 1, row, items_[i].label, attr);
  }
  if (decoration_) decoration_(s);
}

void PopupMenu::Show(Ui& ui) {
  under_ = ui.screen();
  Draw(ui.screen());
}

void PopupMenu::Step(int direction) {
  if (current_ < 0) return;
  int n = int(items_.size());
  int i = current_;
  for (int tries = 0; tries < n; ++tries) {
    i = (i + direction + n) % n;
    if (items_[i].selectable) {
      current_ = i;
      return;
    }
  }
}

int PopupMenu::Activate(Ui& ui, int* typed) {
  if (current_ < 0) return 0;
  if (typed) *typed = key::kNone;
  for (;;) {
    Draw(ui.screen());
    ui.Help(items_[current_].help);
    ui.screen().ShowCursor(false);
    int k = ui.ReadKey();
    switch (k) {
      case key::kUp:
        Step(-1);
        break;
      case key::kDown:
        Step(1);
        break;
      case key::kHome:
        current_ = int(items_.size()) - 1;
        Step(1);
        break;
      case key::kEnd:
        current_ = 0;
        Step(-1);
        break;
      case key::kEnter:
        Draw(ui.screen());
        return items_[current_].number;
      case key::kEsc:
        return 0;
      case key::kF10:
        if (leave_on_f10_) return 0;
        break;
      default:
        if (typed && key::IsTyped(k) && k != 127) {
          *typed = k;
          Draw(ui.screen());
          return items_[current_].number;
        }
        break;
    }
  }
}

void PopupMenu::Remove(Ui& ui) { ui.screen() = under_; }

void MenuBar::AddPullDown(std::string label, std::string help, std::vector<MenuItem> items) {
  pulls_.push_back(PullDown{std::move(label), std::move(help), std::move(items), 0});
}

int MenuBar::ColumnOf(size_t index) const {
  int col = 1;
  for (size_t i = 0; i < index && i < pulls_.size(); ++i) col += int(pulls_[i].label.size());
  return col;
}

void MenuBar::DrawBar(CellScreen& s, int highlighted) const {
  s.Fill(1, 1, kScreenColumns, 1, ' ', look::kMenu);
  for (size_t i = 0; i < pulls_.size(); ++i)
    s.Write(ColumnOf(i), 1, pulls_[i].label,
            int(i) == highlighted ? look::kMenuHighlight : look::kMenu);
}

void MenuBar::Draw(CellScreen& s) const { DrawBar(s, -1); }

void MenuBar::DrawPullDown(CellScreen& s, size_t index) const {
  const PullDown& p = pulls_[index];
  size_t width = 0;
  for (const MenuItem& item : p.items) width = std::max(width, item.label.size());
  int col1 = ColumnOf(index);
  int col2 = col1 + int(width) + 1;
  if (col2 > kScreenColumns) {
    col1 -= col2 - kScreenColumns;
    col2 = kScreenColumns;
  }
  DrawWindow(s, col1, 2, col2, 3 + int(p.items.size()), look::kMenu);
  for (size_t i = 0; i < p.items.size(); ++i) {
    uint8_t attr = i == p.current ? look::kMenuHighlight : look::kMenu;
    int row = 3 + int(i);
    if (i == p.current) s.Fill(col1 + 1, row, col2 - 1, row, ' ', attr);
    s.Write(col1 + 1, row, p.items[i].label, attr);
  }
}

int MenuBar::Activate(Ui& ui, bool enter_queued) {
  if (pulls_.empty()) return 0;
  CellScreen under = ui.screen();
  bool open = enter_queued;
  auto finish = [&](int number) {
    ui.screen() = under;
    Draw(ui.screen());
    return number;
  };
  for (;;) {
    ui.screen() = under;
    DrawBar(ui.screen(), int(current_));
    PullDown& p = pulls_[current_];
    if (open && !p.items.empty()) {
      DrawPullDown(ui.screen(), current_);
      ui.Help(p.items[p.current].help);
    } else {
      ui.Help(p.help);
    }
    ui.screen().ShowCursor(false);
    int k = ui.ReadKey();
    size_t n = pulls_.size();
    switch (k) {
      case key::kLeft:
        current_ = (current_ + n - 1) % n;
        break;
      case key::kRight:
        current_ = (current_ + 1) % n;
        break;
      case key::kUp:
        if (open && !p.items.empty()) p.current = (p.current + p.items.size() - 1) % p.items.size();
        open = true;
        break;
      case key::kDown:
        if (open && !p.items.empty()) p.current = (p.current + 1) % p.items.size();
        open = true;
        break;
      case key::kHome:
        if (open) p.current = 0;
        break;
      case key::kEnd:
        if (open && !p.items.empty()) p.current = p.items.size() - 1;
        break;
      case key::kEnter:
        if (open && !p.items.empty()) return finish(p.items[p.current].number);
        open = true;
        break;
      case key::kEsc:
        if (!open) return finish(0);
        open = false;
        break;
      default:
        break;
    }
  }
}
