// The shell of ferrocfg: the desktop, the main menu and its dispatch, the
// manual viewer and the two message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "configurator/session.h"

// The whole program: builds the menu, runs the main loop until Exit (or Esc
// on the bar), clears the screen and writes the exit line. Answers 0; a
// data file that cannot be read or written ends it with one line naming
// the file, answering the DOS error number.
int RunConfigurator(Session& session);

// The main menu bar with its four pull-downs.
void BuildMainMenu(MenuBar& menu);

void PaintDesktop(Ui& ui);
// Shows the manual `file` of the data directory; when there is none, the
// copy at `installed` (the one installed beside the programs), still under
// the name `file`. Neither: a box says `file` is not found.
void ShowManual(Ui& ui, std::string_view file, std::string_view installed = {});
// F1's help: the section `number` ("4.1") of that manual with its
// subsections, the heading in the title; the whole manual when it has no
// such section.
void ShowManualSection(Ui& ui, const std::string& number, std::string_view file,
                       std::string_view installed = {});
void ShowNotFound(Ui& ui, std::string_view file);
void ShowNotInBeta(Ui& ui);

// 1234567 -> "1,234,567"; 123 -> "123"; -1000 -> "-1,000".
std::string FormatThousands(int64_t value);

// Bytes of memory still free for the program (what the host says is
// available), for the desktop.
int64_t MemoryFree();
