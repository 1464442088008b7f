// The running user interface: the cell screen, the terminal that shows it
// and a console whose lines appear on the screen (the line output of the
// shared code, such as the BBS access's failure lines).
#pragma once

#include <string>
#include <string_view>

#include "configurator/kit/screen.h"
#include "configurator/kit/terminal.h"
#include "platform/console.h"

// Colours of the kit's components (DOS attributes).
namespace look {
constexpr uint8_t kMenu = 0x70;           // black on grey
constexpr uint8_t kMenuHighlight = 0x1F;  // white on blue
constexpr uint8_t kField = 0x1E;          // yellow on blue
constexpr uint8_t kList = 0x1F;
constexpr uint8_t kListHighlight = 0x70;
constexpr uint8_t kBox = 0x4F;  // white on red
constexpr uint8_t kButton = 0x70;
constexpr uint8_t kBrowser = 0x1F;
constexpr uint8_t kHelp = 0x07;
}  // namespace look

constexpr uint8_t kShade = 176;

class Ui {
 public:
  explicit Ui(Terminal& terminal);

  CellScreen& screen() { return screen_; }
  Terminal& terminal() { return terminal_; }
  // Lines written here show on row 25 (the last one written) before the
  // next key is read.
  Console& console() { return console_; }

  // Shows the screen and waits for a key.
  int ReadKey();
  // Writes what the console collected onto the screen now.
  void FlushConsole();

  // The help line: row 25 from column 1, the rest of the row blank.
  void Help(std::string_view text);

  // An input/output error that ferrocfg cannot go on from: leaves
  // full-screen mode, prints one line naming the file and ends the program
  // with a non-zero exit code (the DOS error number where it has one).
  [[noreturn]] void FatalIoError(int code, std::string_view file);

 private:
  Terminal& terminal_;
  CellScreen screen_;
  std::string console_text_;
  Console console_;
};

// A framed window: single-line border, blank inside, the title centred in
// the top border.
void DrawWindow(CellScreen& s, int col1, int row1, int col2, int row2, uint8_t attr,
                std::string_view title = {});
