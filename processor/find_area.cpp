#include "processor/find_area.h"

#include <algorithm>

#include "core/area_file.h"
#include "core/run_context.h"

bool AreaNameMatches(std::string_view stored, std::string_view tic_area) {
  size_t star = stored.find('*');
  if (star == std::string_view::npos) return stored == tic_area;
  return tic_area.substr(0, star) == stored.substr(0, star);
}

int FindArea(RunContext& ctx, std::string_view area_name) {
  ctx.area_found = false;
  const std::vector<AreaRecord>& areas = CurrentAreas(ctx);
  const size_t count = std::min<size_t>(areas.size(), 65535);
  for (size_t i = 0; i < count; ++i) {
    if (AreaNameMatches(areas[i].AreaName, area_name)) {
      ctx.current_area = areas[i];
      ctx.area_found = true;
      return int(i + 1);
    }
  }
  if (count > 0) ctx.current_area = areas[count - 1];
  return -1;
}
