/*
 * Gathers the paths of an area's listing and index and of the magic file, then compares the last
 * part of each with the given name; the first match decides the phrase returned.
 */
#include "processor/own_files.h"

#include "common/text.h"
#include "core/run_context.h"
#include "platform/dos_name.h"
#include "tribbs/bbs_access.h"

std::string OwnFileNamed(RunIo& io, const RunSetup& setup, int32_t bbs_area_number,
                         const std::string& file) {
  std::string listing, index;
  // Zero or less means a pass-through area: no BBS record is read, and index stays empty.
  if (bbs_area_number <= 0) {
    listing = setup.config.PassThroughPath + "FILES.LST";
  } else {
    // One read of the area's record gives both names.
    FileAreaRecord record;
    (void)LoadFileArea(io.bbs, io.console, bbs_area_number, &record);  // told when it fails
    listing = ListingFile(record);
    index = IndexFile(record);
  }
  const struct {
    const std::string& name;
    const char* what;
  } own[] = {{listing, "the area's listing"},
             {index, "the area's index"},
             {setup.config.MagicFile, "the magic-name listing"}};
  // An empty name is an unset one and is skipped. In a pass-through area "files.lst" matches
  // FILES.LST and gives "the area's listing".
  for (const auto& f : own)
    if (!f.name.empty() && dos::EqualNoCase(dos::NameAndExtension(f.name), file)) return f.what;
  return {};
}
