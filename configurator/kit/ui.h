// The running user interface: the cell screen, the terminal that shows it
// and a console whose lines appear on the screen (the line output of the
// shared code, such as the BBS access's failure lines).
#pragma once

#include <functional>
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

  // Shows the screen and waits for a key. F1 shows the help of the topic
  // in force (when a viewer is set, and not from within it) and waits on.
  int ReadKey();

  // What F1 shows: `show` gets the topic in force (see HelpTopic).
  void SetHelpViewer(std::function<void(const std::string& topic)> show) {
    help_viewer_ = std::move(show);
  }
  const std::string& help_topic() const { return help_topic_; }
  // Writes what the console collected onto the screen now.
  void FlushConsole();

  // The help line: row 25 from column 1, the rest of the row blank.
  void Help(std::string_view text);

 private:
  Terminal& terminal_;
  CellScreen screen_;
  std::string console_text_;
  Console console_;
  std::function<void(const std::string&)> help_viewer_;
  std::string help_topic_;
  bool in_help_ = false;
  friend class HelpTopic;
};

// The help topic for as long as it lives; the one before comes back after.
class HelpTopic {
 public:
  HelpTopic(Ui& ui, std::string topic) : ui_(ui), before_(std::move(ui.help_topic_)) {
    ui.help_topic_ = std::move(topic);
  }
  ~HelpTopic() { ui_.help_topic_ = std::move(before_); }
  HelpTopic(const HelpTopic&) = delete;
  HelpTopic& operator=(const HelpTopic&) = delete;

 private:
  Ui& ui_;
  std::string before_;
};

// A framed window: single-line border, blank inside, the title centred in
// the top border.
void DrawWindow(CellScreen& s, int col1, int row1, int col2, int row2, uint8_t attr,
                std::string_view title = {});
