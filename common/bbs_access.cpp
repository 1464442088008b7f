#include "common/bbs_access.h"

// Filled in with the TriBBS access layer.
void InitBbsAccess(BbsAccess& bbs, Console& console, std::string_view bbs_path) {
  bbs.node_directory = std::string(bbs_path);
  if (bbs.node_directory.empty() || bbs.node_directory.back() != '\\')
    bbs.node_directory += '\\';
}
