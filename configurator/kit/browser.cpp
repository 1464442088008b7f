#include "configurator/kit/browser.h"

#include <algorithm>

#include "configurator/kit/keys.h"

void BrowseText(Ui& ui, const std::string& title, const std::vector<std::string>& lines) {
  CellScreen under = ui.screen();
  const int width = kScreenColumns - 2;
  int count = int(lines.size());
  int top = 0;
  size_t left = 0;
  for (;;) {
    // The lines run from row 2 to the row above the bottom border; on a
    // terminal of 24 rows, which does not show row 24, to row 23. The
    // terminal may change size while the text is shown.
    const int last_row = ui.terminal().rows() < kScreenRows ? kFewestRows - 1 : kScreenRows - 1;
    const int rows = last_row - 1;
    const int last_top = std::max(0, count - rows);
    top = std::min(top, last_top);
    CellScreen& s = ui.screen();
    DrawWindow(s, 1, 1, kScreenColumns, kScreenRows, look::kBrowser, title);
    for (int i = 0; i < rows && top + i < count; ++i) {
      const std::string& l = lines[size_t(top) + size_t(i)];
      if (left < l.size())
        s.Write(2, 2 + i, std::string_view(l).substr(left, size_t(width)), look::kBrowser);
    }
    s.ShowCursor(false);
    int k = ui.ReadKey();
    switch (k) {
      case key::kUp:
        top = std::max(0, top - 1);
        break;
      case key::kDown:
        top = std::min(last_top, top + 1);
        break;
      case key::kPgUp:
        top = std::max(0, top - rows);
        break;
      case key::kPgDn:
        top = std::min(last_top, top + rows);
        break;
      case key::kHome:
        top = 0;
        left = 0;
        break;
      case key::kEnd:
        top = last_top;
        break;
      case key::kLeft:
        left = left >= 10 ? left - 10 : 0;
        break;
      case key::kRight:
        if (left < 245) left += 10;
        break;
      case key::kEsc:
        ui.screen() = under;
        return;
      default:
        break;
    }
  }
}
