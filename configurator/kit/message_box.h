// A modal message box with an OK button, centred on the screen. It closes
// on Enter, Esc or the blank key (the button); the screen is put back.
#pragma once

#include <string>
#include <vector>

#include "configurator/kit/ui.h"

void ShowMessageBox(Ui& ui, const std::string& title, const std::vector<std::string>& lines);
