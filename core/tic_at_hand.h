// What the run knows of the TIC it is handling: made for each TIC, passed
// to the steps that use it, and gone with it.
#pragma once

#include <string>
#include <vector>

struct TicAtHand {
  // Its SEENBY and PATH entries as they arrived.
  std::vector<std::string> seen_by;
  std::vector<std::string> path;
};
