// What a run gathers of each new file for its announcements: filled only
// when [announce] is set up, posted at the end of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/fido_address.h"

struct AnnouncedFile {
  std::string area;  // the TIC's area
  std::string name;
  uint64_t size = 0;
  std::string desc;
  std::vector<std::string> long_desc;  // LDESC lines' values, in order
  std::string origin;
  FidoAddress area_aka;  // the address the area sends from
};
