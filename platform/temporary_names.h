// Names for the temporary files that every write goes through.
//
// A name is this process's number and a counter, so it differs from any
// other run's and costs no system call. Once a temporary has been renamed
// into place or removed, its name is free again, and the next temporary in
// that directory takes it: a directory that receives thousands of files in
// a run then sees one temporary name over and over, which the kernel looks
// up from its cache, where each fresh name would be a search of the whole
// directory on disk.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A leaf for a new temporary file in host directory `host_dir` (ending in
// "/"): a name this process made there before and has since renamed or
// removed, else a fresh one. The caller creates it exclusively and asks
// again when that fails.
std::string NextTemporaryLeaf(const std::string& host_dir, std::string_view prefix,
                              std::string_view suffix);

// `host_path` was made under a name NextTemporaryLeaf gave for its
// directory.
void NoteTemporaryMade(std::string_view host_path);

// An entry of ours left `host_path` (renamed away or removed): when it was a
// temporary, its name may be taken again.
void NoteTemporaryGone(std::string_view host_path);

// Whether `leaf` is a name NextTemporaryLeaf gave this process. Such a file
// lives only within the call that made it, and nobody else looks it up, so
// kept listings leave it out, and its change events are passed over: most
// of the names an outbound sees come and go as these.
bool IsOwnTemporaryLeaf(std::string_view leaf);

}  // namespace dos
