// The real terminal, through ncurses (wide-character build). CP437 cells
// are shown as their Unicode characters, DOS colours as the nearest curses
// colour pairs, bright foregrounds as bold. A terminal of 80 x 24 shows the
// screen without its row 24 (see LineOfRow); one smaller than that shows a
// plain request to enlarge it instead of a cut-off screen.
#pragma once

#include <deque>
#include <string>

#include "configurator/kit/terminal.h"

class CursesTerminal : public Terminal {
 public:
  CursesTerminal() = default;
  ~CursesTerminal() override { Leave(); }

  // Enters full-screen mode. False, with *why set, when there is no usable
  // terminal or it is smaller than 80 x 24 (full-screen mode is left again).
  bool Start(std::string* why);

  void Present(const CellScreen& screen) override;
  int ReadKey() override;
  void Leave() override;
  int rows() const override;

 private:
  int ReadRaw(bool wait);  // key::kNone when nothing is there and !wait
  bool TooSmall() const;
  void Paint(const CellScreen& screen);
  void ForgetDrawn();

  bool active_ = false;
  bool utf8_ = false;
  bool colour_ = false;
  std::deque<int> typed_ahead_;
  CellScreen shown_;  // the screen last given to Present
  CellScreen drawn_;  // what the terminal holds, for drawing only changes
};
