// An uplink's area list line against an area name (line NUL name): a name
// is found only in a line whose first eight columns hold it.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "netmail/raid_area_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzz::SplitInput(data, size, 2);
  std::string_view line = parts[0];
  std::string_view area = parts.size() > 1 ? parts[1] : std::string_view("GAMES");
  bool found = RaidLineNamesArea(line, area);
  if (found && !area.empty())
    fuzz::Check(area.size() <= 8, "a listed name has at most 8 characters", area);
  return 0;
}
