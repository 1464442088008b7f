// The directory beside a busy one where its temporaries are made.
//
// A file written by a temporary name and a rename costs the directory it
// lands in three entry changes: the temporary made, renamed away, the final
// name come. In a watched directory each is an event the kernel queues and
// we read; in a large one each is an insert into its index. Made in a small
// subdirectory of their own, temporaries leave the directory only the final
// name. The subdirectory is made when first needed and goes at the end of
// the run; when it cannot be had, temporaries are made beside the files as
// ever.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace dos {

// The subdirectory's name, the same in every directory.
inline constexpr std::string_view kAsideDirectoryName = "~ferro";

// Where to make a temporary for host directory `host_dir` (ending in "/"):
// its subdirectory (ending in "/"), made now if need be; null when there is
// none to be had, and the temporary is made in `host_dir` itself. The
// answer holds until AsideDirectoryFailed or RemoveAsideDirectories.
const std::string* AsideDirectoryFor(const std::string& host_dir);

// A temporary could not be made in the subdirectory of `host_dir`, failing
// with `error`. One that was removed meanwhile is made again for the next
// file; one that refuses files is not asked again.
void AsideDirectoryFailed(const std::string& host_dir, DosError error);

// Removes the subdirectories this process used, each once it is empty. A
// run calls it at its end, under its lock.
void RemoveAsideDirectories();

// Removes from the subdirectory of `host_dir` the files `stray` names as
// left by an earlier run, and the subdirectory when that leaves it empty.
// Answers how many files went.
int ClearAsideDirectory(const std::string& host_dir, bool (*stray)(const std::string& name));

}  // namespace dos
