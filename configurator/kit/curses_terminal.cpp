#include "configurator/kit/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "configurator/kit/keys.h"
#include "platform/console.h"

namespace {

// DOS colour number (0..7) to curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short PairOf(uint8_t attr) { return short(1 + (attr & 7) * 8 + ((attr >> 4) & 7)); }

// The CP437 byte of a typed Unicode character, or -1.
int Cp437ByteOf(wint_t wc) {
  if (wc < 128) return int(wc);
  for (int b = 128; b < 256; ++b)
    if (Cp437CodePoint(uint8_t(b)) == char32_t(wc)) return b;
  return -1;
}

// Line-drawing stand-ins for terminals without UTF-8.
chtype AsciiOf(uint8_t ch) {
  switch (ch) {
    case 176:
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 196:
    case 205:
      return ACS_HLINE;
    case 179:
    case 186:
      return ACS_VLINE;
    case 218:
      return ACS_ULCORNER;
    case 191:
      return ACS_URCORNER;
    case 192:
      return ACS_LLCORNER;
    case 217:
      return ACS_LRCORNER;
    case 180:
      return ACS_RTEE;
    case 195:
      return ACS_LTEE;
    case 219:
    case 254:
      return ACS_BLOCK;
    default:
      return ch >= 32 && ch < 127 ? chtype(ch) : chtype('?');
  }
}

}  // namespace

bool CursesTerminal::Start(std::string* why) {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  if (!newterm(nullptr, stdout, stdin)) {
    *why = "ferrocfg needs a terminal (TERM is not set or not known)";
    return false;
  }
  active_ = true;
  if (TooSmall()) {
    int cols = COLS, lines = LINES;
    Leave();
    *why = "ferrocfg needs a terminal of at least 80 x 24 characters; this one has " +
           std::to_string(cols) + " x " + std::to_string(lines);
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(40);
  if (has_colors()) {
    start_color();
    colour_ = COLOR_PAIRS > 64;
    if (colour_)
      for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg)
          init_pair(short(1 + fg * 8 + bg), kCursesColour[fg], kCursesColour[bg]);
  }
  ForgetDrawn();
  return true;
}

// Marks every cell as unknown so the next Present paints them all.
void CursesTerminal::ForgetDrawn() {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) drawn_.Put(c, r, 0, 0xFF);
}

bool CursesTerminal::TooSmall() const { return COLS < kScreenColumns || LINES < kFewestRows; }

int CursesTerminal::rows() const { return LINES >= kScreenRows ? kScreenRows : kFewestRows; }

void CursesTerminal::Paint(const CellScreen& screen) {
  const int shown_rows = rows();
  for (int r = 1; r <= kScreenRows; ++r) {
    const int line = LineOfRow(r, shown_rows);
    if (line == 0) continue;
    for (int c = 1; c <= kScreenColumns; ++c) {
      Cell cell = screen.At(c, r);
      Cell before = drawn_.At(c, r);
      if (cell.ch == before.ch && cell.attr == before.attr) continue;
      attr_t a = (cell.attr & 0x08) ? A_BOLD : A_NORMAL;
      short pair = 0;
      if (colour_)
        pair = PairOf(cell.attr);
      else if (cell.attr & 0x70)
        a |= A_REVERSE;
      if (utf8_) {
        wchar_t wc[2] = {cell.ch < 32 || cell.ch == 127 ? L' ' : wchar_t(Cp437CodePoint(cell.ch)),
                         0};
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        mvadd_wch(line - 1, c - 1, &cc);
      } else {
        mvaddch(line - 1, c - 1, AsciiOf(cell.ch) | a | COLOR_PAIR(pair));
      }
    }
  }
  drawn_ = screen;
}

void CursesTerminal::Present(const CellScreen& screen) {
  if (!active_) return;
  shown_ = screen;
  // Keys that are already waiting (pasted text) are taken first; the
  // screen is drawn once they are all handled.
  for (int k; (k = ReadRaw(false)) != key::kNone;) typed_ahead_.push_back(k);
  if (!typed_ahead_.empty()) return;
  if (TooSmall()) {
    erase();
    mvaddstr(0, 0, "Please enlarge this terminal to at least 80 x 24 characters.");
    ForgetDrawn();
    refresh();
    return;
  }
  Paint(screen);
  const int cursor_line = LineOfRow(screen.cursor_row(), rows());
  if (screen.cursor_on() && cursor_line != 0) {
    curs_set(1);
    move(cursor_line - 1, screen.cursor_col() - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

int CursesTerminal::ReadRaw(bool wait) {
  for (;;) {
    timeout(wait ? -1 : 0);
    wint_t wc = 0;
    int rc = get_wch(&wc);
    if (rc == ERR) {
      if (!wait) return key::kNone;
      continue;
    }
    if (rc == KEY_CODE_YES) {
      switch (wc) {
        case KEY_UP:
          return key::kUp;
        case KEY_DOWN:
          return key::kDown;
        case KEY_LEFT:
          return key::kLeft;
        case KEY_RIGHT:
          return key::kRight;
        case KEY_HOME:
          return key::kHome;
        case KEY_END:
          return key::kEnd;
        case KEY_PPAGE:
          return key::kPgUp;
        case KEY_NPAGE:
          return key::kPgDn;
        case KEY_DC:
          return key::kDelete;
        case KEY_IC:
          return key::kInsert;
        case KEY_BTAB:
          return key::kShiftTab;
        case KEY_BACKSPACE:
          return key::kBackspace;
        case KEY_ENTER:
          return key::kEnter;
        case KEY_RESIZE:
          ForgetDrawn();
          if (!wait) continue;
          return key::kNone;
        default:
          if (wc >= KEY_F(1) && wc <= KEY_F(12)) return key::kF1 + int(wc - KEY_F(1));
          continue;
      }
    }
    switch (wc) {
      case 27: {
        timeout(40);
        wint_t next = 0;
        int rc2 = get_wch(&next);
        if (rc2 == OK && (next == 'd' || next == 'D')) return key::kAltD;
        if (rc2 != ERR) unget_wch(static_cast<wchar_t>(next));
        return key::kEsc;
      }
      case 10:
      case 13:
        return key::kEnter;
      case 8:
      case 127:
        return key::kBackspace;
      case 9:
        return key::kTab;
      default:
        break;
    }
    if (wc < 32) continue;
    int b = Cp437ByteOf(wc);
    if (b >= 0) return b;
  }
}

int CursesTerminal::ReadKey() {
  if (!active_) return key::kEsc;
  if (!typed_ahead_.empty()) {
    int k = typed_ahead_.front();
    typed_ahead_.pop_front();
    return k;
  }
  for (;;) {
    int k = ReadRaw(true);
    if (k != key::kNone) return k;
    // A resize: paint everything again at once.
    clear();
    CellScreen again = shown_;
    Present(again);
  }
}

void CursesTerminal::Leave() {
  if (!active_) return;
  endwin();
  active_ = false;
}
