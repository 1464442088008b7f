#include "processor/stray_temporaries.h"

#include <set>

#include "core/area_file.h"
#include "core/run_context.h"
#include "platform/aside_directory.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "tribbs/bbs_access.h"

bool IsFerroTemporaryName(const std::string& name) {
  // TICs, records and copies; message compositions; a file index; a
  // listing or index without the entries of replaced files.
  return dos::IsUniqueFileName(name, "~ferro", ".tmp") ||
         dos::IsUniqueFileName(name, "ferro", ".tmp") ||
         dos::IsUniqueFileName(name, "IDX", ".$$$") || dos::IsUniqueFileName(name, "RPL", ".$$$");
}

std::vector<std::string> WrittenDirectories(RunContext& ctx) {
  const SystemConfig& c = ctx.setup.config;
  std::vector<std::string> dirs = {"",
                                   ctx.setup.work_dir,
                                   ctx.setup.hold_dir,
                                   ctx.setup.journal_dir,
                                   c.OutboundPath,
                                   c.NetmailPath,
                                   c.BadFilesPath,
                                   c.PassThroughPath};
  // FAREA.DAT is read once, quietly: a board that cannot be read is
  // reported where its files are needed, not here.
  std::string quiet_text;
  Console quiet(&quiet_text);
  BbsDataFile areas_file(quiet);
  bool board = !ctx.setup.settings.without_tribbs && OpenFileAreas(ctx.io.bbs, areas_file);
  for (const AreaRecord& area : CurrentAreasOrNone(ctx.state)) {
    if (area.BbsAreaNumber <= 0 || !board) continue;
    FileAreaRecord record;
    if (ReadFileArea(areas_file, area.BbsAreaNumber, &record) && !FilePath(record).empty())
      dirs.push_back(FilePath(record) + "\\");
  }
  if (board) CloseFileAreas(areas_file);
  // The same directory spelt two ways is looked at once.
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (const std::string& d : dirs) {
    if (d.empty() && !unique.empty()) continue;
    dos::HostPath host = dos::ResolveHostPath(d.empty() ? "." : d);
    if (host.error != dos::kOk || !seen.insert(host.path).second) continue;
    unique.push_back(d);
  }
  return unique;
}

int RemoveStrayTemporaries(const std::vector<std::string>& directories) {
  int removed = 0;
  // Only names of the temporaries' forms are looked at one by one: a
  // netmail directory or file area of thousands of files is read, not
  // examined file by file.
  static const char* const kPatterns[] = {"*.TMP", "IDX*.$$$", "RPL*.$$$"};
  for (const std::string& dir : directories) {
    // The TICs' temporaries are made in a subdirectory of the outbound.
    dos::HostPath host = dos::ResolveHostPath(dir.empty() ? "." : dir);
    if (host.error == dos::kOk) {
      if (host.path.empty() || host.path.back() != '/') host.path += '/';
      removed += dos::ClearAsideDirectory(host.path, IsFerroTemporaryName);
    }
    for (const char* pattern : kPatterns) {
      for (const dos::DirEntry& e : dos::FindFilesOrNone(dir + pattern, 0)) {
        if (!IsFerroTemporaryName(e.name)) continue;
        if (dos::DeleteFile(dir + e.name)) ++removed;
      }
    }
  }
  return removed;
}
