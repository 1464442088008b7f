// The 80 x 25 cell screen that ferrocfg draws into. Each cell holds one
// CP437 character and one DOS colour attribute (foreground + 16 x
// background). Rows and columns count from 1. A terminal shows the cells;
// tests read them back. A terminal of 24 rows shows all but row 24, which
// holds nothing but the desktop's frame line: its last row is row 25, the
// help line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
// The fewest rows a terminal may have.
constexpr int kFewestRows = 24;

// The line (from 1) on which a terminal of `rows` rows shows screen row
// `row`; 0 when it does not show that row.
inline int LineOfRow(int row, int rows) {
  if (rows >= kScreenRows) return row;
  if (row == kScreenRows) return kFewestRows;
  return row < kFewestRows ? row : 0;
}

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

class CellScreen {
 public:
  // Positions outside the screen are ignored (reads give a blank in 7).
  void Put(int col, int row, uint8_t ch, uint8_t attr);
  Cell At(int col, int row) const;
  // The text from `col`, clipped at the right edge.
  void Write(int col, int row, std::string_view text, uint8_t attr);
  // Columns col1..col2 of rows row1..row2.
  void Fill(int col1, int row1, int col2, int row2, uint8_t ch, uint8_t attr);
  // Characters of one row, columns col..col+len-1.
  std::string Text(int row, int col = 1, int len = kScreenColumns) const;
  // Same text with the attribute that starts at each cell, as a check helper.
  uint8_t AttrAt(int col, int row) const { return At(col, row).attr; }

  void SetCursor(int col, int row) { cursor_col_ = col, cursor_row_ = row; }
  void ShowCursor(bool on) { cursor_on_ = on; }
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  bool cursor_on() const { return cursor_on_; }

 private:
  std::array<Cell, size_t{kScreenColumns} * kScreenRows> cells_{};
  int cursor_col_ = 1, cursor_row_ = 1;
  bool cursor_on_ = false;
};

// Text centred on an 80-column row starts at (80 - L) div 2 + 1.
inline int CentredColumn(size_t length) {
  return length >= kScreenColumns ? 1 : int((kScreenColumns - length) / 2 + 1);
}
