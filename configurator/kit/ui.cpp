#include "configurator/kit/ui.h"

#include "configurator/kit/keys.h"

Ui::Ui(Terminal& terminal) : terminal_(terminal), console_(&console_text_) {}

// Console lines show on the bottom row, each over the one before, so they
// never break into the windows above.
void Ui::FlushConsole() {
  size_t start = 0;
  while (start < console_text_.size()) {
    size_t end = console_text_.find('\n', start);
    if (end == std::string::npos) end = console_text_.size();
    if (end > start) {
      screen_.Fill(1, kScreenRows, kScreenColumns, kScreenRows, ' ', 7);
      screen_.Write(1, kScreenRows, std::string_view(console_text_).substr(start, end - start), 7);
    }
    start = end + 1;
  }
  console_text_.clear();
}

int Ui::ReadKey() {
  for (;;) {
    FlushConsole();
    terminal_.Present(screen_);
    int k = terminal_.ReadKey();
    if (k != key::kF1 || !help_viewer_ || in_help_) return k;
    in_help_ = true;
    help_viewer_(help_topic_);
    in_help_ = false;
  }
}

void Ui::Help(std::string_view text) {
  screen_.Fill(1, kScreenRows, kScreenColumns, kScreenRows, ' ', look::kHelp);
  screen_.Write(1, kScreenRows, text, look::kHelp);
}

void DrawWindow(CellScreen& s, int col1, int row1, int col2, int row2, uint8_t attr,
                std::string_view title) {
  s.Fill(col1, row1, col2, row2, ' ', attr);
  for (int c = col1 + 1; c < col2; ++c) {
    s.Put(c, row1, 196, attr);
    s.Put(c, row2, 196, attr);
  }
  for (int r = row1 + 1; r < row2; ++r) {
    s.Put(col1, r, 179, attr);
    s.Put(col2, r, 179, attr);
  }
  s.Put(col1, row1, 218, attr);
  s.Put(col2, row1, 191, attr);
  s.Put(col1, row2, 192, attr);
  s.Put(col2, row2, 217, attr);
  if (!title.empty()) {
    int inner = col2 - col1 - 1;
    std::string_view t = title.substr(0, size_t(inner > 0 ? inner : 0));
    s.Write(col1 + 1 + (inner - int(t.size())) / 2, row1, t, attr);
  }
}
