#include "core/area_directory.h"

#include "common/text.h"
#include "core/run_context.h"
#include "tribbs/bbs_access.h"

std::string AreaDirectory(RunIo& io, const RunSetup& setup, const AreaRecord& area) {
  if (area.BbsAreaNumber <= 0) return CutTo(setup.config.PassThroughPath, 80);
  if (setup.settings.without_tribbs) return {};  // no board to look in
  FileAreaRecord record;
  // An area not loaded has told why; its cleared record names no directory.
  (void)LoadFileArea(io.bbs, io.console, area.BbsAreaNumber, &record);
  std::string path = FilePath(record);
  if (path.empty()) return {};
  return path + "\\";
}
