#include "processor/find_area.h"

#include <algorithm>

#include "core/area_file.h"
#include "core/run_context.h"

bool AreaNameMatches(std::string_view stored, std::string_view tic_area) {
  size_t star = stored.find('*');
  if (star == std::string_view::npos) return stored == tic_area;
  return tic_area.substr(0, star) == stored.substr(0, star);
}

int FindArea(RunState& run, std::string_view area_name, AreaRecord* area) {
  const std::span<const AreaRecord> areas = CurrentAreasOrNone(run);
  const size_t count = std::min<size_t>(areas.size(), 65535);
  for (size_t i = 0; i < count; ++i) {
    if (AreaNameMatches(areas[i].AreaName, area_name)) {
      *area = areas[i];
      return int(i + 1);
    }
  }
  return -1;
}
