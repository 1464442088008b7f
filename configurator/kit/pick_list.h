// A pick list in a framed window: the user moves the highlight and closes
// the list with Enter, Esc, F10 or Alt+D; the list answers the key and the
// highlighted entry's position (from 1).
#pragma once

#include <string>
#include <vector>

#include "configurator/kit/ui.h"

struct PickResult {
  int key = 0;
  int position = 1;
};

// The window runs from (col1, row1) to (col2, row2); the highlight starts on
// entry `start` (from 1; out of range means the first). The screen is put
// back as it was when the list closes.
PickResult RunPickList(Ui& ui, int col1, int row1, int col2, int row2, const std::string& title,
                       const std::vector<std::string>& entries, int start = 1);
