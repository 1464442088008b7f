// PlaceNewFile (file_system.h): the rename that puts a written temporary in
// place. It goes by host paths, the temporary's and its directory's, which
// its creation resolved; the final name is looked up in that directory's kept
// listing alone. MoveByRename would resolve both names again, and an
// outbound gets one of these for every TIC sent.
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"
#include "platform/name_lookup.h"

namespace dos {

Status PlaceNewFile(const UniqueFile& temp, std::string* leaf, NextLeaf next) {
  const std::string& from = temp.file.host_path();
  const std::string& host_dir = temp.host_dir;
  std::string to;
  for (int attempt = 0; attempt < 1000000; ++attempt, *leaf = next(*leaf)) {
    // A name the listing has in any case is taken: renaming to our spelling
    // would give the directory two names DOS cannot tell apart.
    if (!EntryNoCase(host_dir, *leaf, LookupFor::kNew).empty()) continue;
    to.reserve(host_dir.size() + leaf->size());
    to.assign(host_dir).append(*leaf);
    Status renamed = ExactRenameNoReplace(from, to);
    if (renamed.dos_error() != kFileExists) return renamed;
  }
  return DosFailure(kFileExists, host_dir + *leaf);
}

}  // namespace dos
