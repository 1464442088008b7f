#include "processor/replace_verb.h"

#include <cstdint>
#include <vector>

#include "bbs/listing.h"
#include "bbs/replaced_entries.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/file_system.h"

namespace {

using Identity = dos::FileIdentity;

std::vector<Identity> ProtectedFiles(RunIo& io, const RunSetup& setup, int32_t bbs_area_number) {
  std::vector<Identity> kept;
  for (const std::string& name : {ListingFileOf(io, setup, bbs_area_number),
                                  IndexFileOf(io, bbs_area_number), setup.config.MagicFile}) {
    if (name.empty()) continue;
    if (Result<Identity> id = dos::GetFileIdentity(name)) kept.push_back(*id);
  }
  return kept;
}

bool IsProtected(const std::vector<Identity>& kept, const std::string& name) {
  Result<Identity> id = dos::GetFileIdentity(name);
  if (!id) return true;  // cannot tell: keep
  for (const Identity& k : kept)
    if (k == *id) return true;
  return false;
}

}  // namespace

void HonorReplaces(RunIo& io, const RunSetup& setup, const std::string& directory,
                   const std::string& pattern, int32_t bbs_area_number) {
  std::vector<Identity> kept = ProtectedFiles(io, setup, bbs_area_number);
  std::vector<std::string> replaced;
  // Ordinary files only: hidden, system and directory entries never match.
  for (const dos::DirEntry& e : dos::FindFilesOrNone(directory + pattern, 0)) {
    if (e.attributes & dos::kAttrReadOnly) continue;
    std::string name = directory + e.name;
    if (IsProtected(kept, name)) {
      LogLine(io, "Replace Refused : " + e.name + " is one of the area's own files");
      continue;
    }
    if (dos::DeleteFile(name)) replaced.push_back(e.name);
  }
  // The BBS would go on offering a file that is gone.
  if (Status s = RemoveReplacedEntries(io, setup, bbs_area_number, replaced); !s)
    ConsoleAndLog(io, "Listing Not Saved : " + s.error().text);
  // Hidden and system files the pattern also names are told about, not touched.
  for (const dos::DirEntry& e :
       dos::FindFilesOrNone(directory + pattern, dos::kAttrHidden | dos::kAttrSystem)) {
    if (e.attributes & (dos::kAttrHidden | dos::kAttrSystem))
      LogLine(io, "Replace Refused : " + e.name + " is not an ordinary file");
  }
}

std::string WhyReplacesIgnored(const std::string& pattern, bool area_has_hub) {
  if (!pattern.empty() && pattern[0] == '*') return "it begins with a wildcard";
  if (!area_has_hub) return "the area has no hub (From AKA) to replace its files";
  return {};
}
