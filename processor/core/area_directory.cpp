#include "processor/core/area_directory.h"

#include "processor/core/run_context.h"

// The BBS file-area lookup comes with the import change.
std::string AreaDirectory(RunContext& ctx, const AreaRecord& area) {
  return ctx.config.PassThroughPath;
}
