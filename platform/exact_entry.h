// Host entries named exactly as spelt, for hot paths in large directories.
//
// The DOS-name calls match a missing last component against every entry of
// its directory (a name may exist in another case); with thousands of
// files in the netmail directory that search would cost more than the
// work. Callers that already know the spellings to try use these instead.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/result.h"

namespace dos {

// Attributes, size and modification time of the entry of exactly that host
// path; 2 or 3 when there is none.
Result<DirEntry> ExactEntry(const std::string& host_path);

// Renames one host path to another; an existing target is never replaced
// (80). Both names are taken exactly as spelt.
Status ExactRenameNoReplace(const std::string& from_host, const std::string& to_host);

// The names in the directory of exactly that host path, "." and ".." left
// out; 3 when there is none.
Status ExactDirectoryNames(const std::string& host_dir, std::vector<std::string>* names);

// Removes the file of exactly that host path.
Status ExactDelete(const std::string& host_path);

// Makes the directory of exactly that host path; done when it is there
// already.
Status ExactMakeDirectory(const std::string& host_path);

// Done when exactly that host path is a directory this process may make
// files in; 3 when there is none, 5 when it may not write there.
Status ExactWritableDirectory(const std::string& host_path);

}  // namespace dos
