#include "configurator/kit/message_box.h"

#include <algorithm>

#include "configurator/kit/keys.h"

void ShowMessageBox(Ui& ui, const std::string& title, const std::vector<std::string>& lines) {
  static const std::string kButton = "   OK   ";
  size_t width = std::max(title.size() + 4, kButton.size() + 4);
  for (const std::string& l : lines) width = std::max(width, l.size() + 2);
  width = std::min<size_t>(width, kScreenColumns - 2);
  int w = int(width) + 2;
  int h = int(lines.size()) + 4;
  int col1 = (kScreenColumns - w) / 2 + 1;
  int row1 = (kScreenRows - h) / 2 + 1;
  CellScreen under = ui.screen();
  CellScreen& s = ui.screen();
  DrawWindow(s, col1, row1, col1 + w - 1, row1 + h - 1, look::kBox, title);
  for (size_t i = 0; i < lines.size(); ++i)
    s.Write(col1 + 2, row1 + 1 + int(i), lines[i].substr(0, width - 1), look::kBox);
  int button_row = row1 + h - 2;
  int button_col = col1 + (w - int(kButton.size())) / 2;
  s.Write(button_col, button_row, kButton, look::kButton);
  s.ShowCursor(false);
  for (;;) {
    int k = ui.ReadKey();
    if (k == key::kEnter || k == key::kEsc || k == ' ') break;
  }
  ui.screen() = under;
}
