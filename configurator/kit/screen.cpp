#include "configurator/kit/screen.h"

namespace {
bool Inside(int col, int row) {
  return col >= 1 && col <= kScreenColumns && row >= 1 && row <= kScreenRows;
}
size_t Index(int col, int row) { return size_t(row - 1) * kScreenColumns + size_t(col - 1); }
}  // namespace

void CellScreen::Put(int col, int row, uint8_t ch, uint8_t attr) {
  if (Inside(col, row)) cells_[Index(col, row)] = Cell{ch, attr};
}

Cell CellScreen::At(int col, int row) const {
  return Inside(col, row) ? cells_[Index(col, row)] : Cell{};
}

void CellScreen::Write(int col, int row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) Put(col + int(i), row, uint8_t(text[i]), attr);
}

void CellScreen::Fill(int col1, int row1, int col2, int row2, uint8_t ch, uint8_t attr) {
  for (int r = row1; r <= row2; ++r)
    for (int c = col1; c <= col2; ++c) Put(c, r, ch, attr);
}

std::string CellScreen::Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kScreenColumns; ++c) out += char(At(c, row).ch);
  return out;
}
