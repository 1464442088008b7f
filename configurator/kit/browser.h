// A full-screen text browser: the lines in a window over the whole screen
// with the title in its top border; the cursor keys scroll, Esc leaves and
// puts the screen back.
#pragma once

#include <string>
#include <vector>

#include "configurator/kit/ui.h"

void BrowseText(Ui& ui, const std::string& title, const std::vector<std::string>& lines);
