#include "configurator/kit/input_field.h"

#include <algorithm>

#include "configurator/kit/keys.h"

int InputField::shown_width() const {
  return std::max(1, std::min(width_, kScreenColumns - col_ + 1));
}

void InputField::DrawFrom(CellScreen& s, size_t first) const {
  uint8_t fill = fill_ == FieldFill::kShaded ? kShade : ' ';
  for (int i = 0; i < shown_width(); ++i) {
    size_t at = first + size_t(i);
    s.Put(col_ + i, row_, at < text.size() ? uint8_t(text[at]) : fill, look::kField);
  }
}

void InputField::Draw(CellScreen& s) const { DrawFrom(s, 0); }

void InputField::ShowCount(CellScreen& s, bool refused) const {
  std::string count = std::to_string(text.size()) + "/" + std::to_string(limit_);
  std::string shown = refused ? " Full: " + count + " characters" : " " + count + " characters";
  constexpr int kCountColumns = 28;
  int first = kScreenColumns - kCountColumns + 1;
  s.Fill(first, kScreenRows, kScreenColumns, kScreenRows, ' ', look::kHelp);
  s.Write(kScreenColumns - int(shown.size()) + 1, kScreenRows, shown, look::kHelp);
}

void InputField::Edit(Ui& ui) { Edit(ui, key::kNone); }

void InputField::Edit(Ui& ui, int first_key) {
  // The width, or the limit where one is set, is the most that can be
  // typed; a longer stored text is kept
  // (it scrolls) and can be shortened.
  size_t max = limit_ > 0 ? limit_ : size_t(width_);
  bool refused = false;
  size_t pos = text.size();
  size_t first = 0;
  size_t shown = size_t(shown_width());
  for (;;) {
    if (pos < first) first = pos;
    if (pos >= first + shown) first = pos - shown + 1;
    DrawFrom(ui.screen(), first);
    ui.screen().SetCursor(col_ + int(pos - first), row_);
    ui.screen().ShowCursor(true);
    if (limit_ > 0) ShowCount(ui.screen(), refused);
    refused = false;
    int k = first_key != key::kNone ? first_key : ui.ReadKey();
    first_key = key::kNone;
    switch (k) {
      case key::kEnter:
      case key::kEsc:
      case key::kTab:
      case key::kShiftTab:
      case key::kUp:
      case key::kDown:
        ui.screen().ShowCursor(false);
        DrawFrom(ui.screen(), 0);
        return;
      case key::kLeft:
        if (pos > 0) --pos;
        break;
      case key::kRight:
        if (pos < text.size()) ++pos;
        break;
      case key::kHome:
        pos = 0;
        break;
      case key::kEnd:
        pos = text.size();
        break;
      case key::kBackspace:
      case 127:
        if (pos > 0) text.erase(--pos, 1);
        break;
      case key::kDelete:
        if (pos < text.size()) text.erase(pos, 1);
        break;
      default:
        if (!key::IsTyped(k) || k == 127) break;
        if (text.size() >= max) {
          refused = true;
          break;
        }
        if (chars_ == FieldChars::kDigits && !(k >= '0' && k <= '9') && k != '-') break;
        char c = char(k);
        if (case_ == FieldCase::kUpper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        text.insert(pos++, 1, c);
        break;
    }
  }
}
