#include "configurator/kit/pick_list.h"

#include "configurator/kit/keys.h"

PickResult RunPickList(Ui& ui, int col1, int row1, int col2, int row2, const std::string& title,
                       const std::vector<std::string>& entries, int start) {
  CellScreen under = ui.screen();
  int count = int(entries.size());
  int rows = row2 - row1 - 1;
  int inner = col2 - col1 - 1;
  int current = (start >= 1 && start <= count) ? start - 1 : 0;
  int top = 0;
  for (;;) {
    if (current < top) top = current;
    if (current >= top + rows) top = current - rows + 1;
    CellScreen& s = ui.screen();
    DrawWindow(s, col1, row1, col2, row2, look::kList, title);
    for (int i = 0; i < rows && top + i < count; ++i) {
      int at = top + i;
      uint8_t attr = at == current ? look::kListHighlight : look::kList;
      s.Fill(col1 + 1, row1 + 1 + i, col2 - 1, row1 + 1 + i, ' ', attr);
      s.Write(col1 + 1, row1 + 1 + i, entries[size_t(at)].substr(0, size_t(inner)), attr);
    }
    s.ShowCursor(false);
    int k = ui.ReadKey();
    switch (k) {
      case key::kUp:
        if (current > 0) --current;
        break;
      case key::kDown:
        if (current + 1 < count) ++current;
        break;
      case key::kPgUp:
        current = current > rows ? current - rows : 0;
        break;
      case key::kPgDn:
        current = current + rows < count ? current + rows : count - 1;
        break;
      case key::kHome:
        current = 0;
        break;
      case key::kEnd:
        current = count > 0 ? count - 1 : 0;
        break;
      case key::kEnter:
      case key::kEsc:
      case key::kF10:
      case key::kAltD:
        ui.screen() = under;
        return PickResult{k, current + 1};
      default:
        break;
    }
    if (current < 0) current = 0;
  }
}
