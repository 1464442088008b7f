// Copying, moving, testing and deleting files by DOS name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resolved_path.h"
#include "platform/result.h"

namespace dos {
struct EntryFacts;
}

class Console;

enum class Overwrite { kNo, kYes };
enum class RemoveSource { kNo, kYes };

// Copies (or, with RemoveSource::kYes, moves) one file. The checks for the
// destination directory, the source and an existing destination all run and
// the last failing one decides the answer; each failure from the source
// check on writes its console line. A failure carries the DOS error of what
// failed: kPathNotFound (no destination directory), kFileNotFound (no
// source), kFileExists (the destination is there and may not be replaced;
// see DestinationTaken), else the error of the create, open, read, write or
// rename. The copy is written under a temporary name in the destination
// directory and renamed into place when complete, so a destination never
// holds half a file. Copying a file onto itself changes nothing and
// succeeds. The destination gets the time it was written.
[[nodiscard]] Status CopyFile(Console& console, std::string_view source,
                              std::string_view destination, Overwrite overwrite,
                              RemoveSource remove_source);

// CopyFile(..., Overwrite::kNo, RemoveSource::kYes) for a regular file a
// look found (`found`, named `source`; a directory would be moved too): the
// rename from where the look found it is tried before the checks, which run
// only when it fails. Lines and answers are those of CopyFile. After the
// rename *moved_to gets where the file now is, so the steps after it do not
// look it up again; after a copy it stays empty.
[[nodiscard]] Status MoveFoundFileNoReplace(Console& console, const dos::EntryFacts& found,
                                            std::string_view source, std::string_view destination,
                                            std::optional<dos::ResolvedPath>* moved_to);

// True when the copy failed because the destination is there already.
bool DestinationTaken(const Status& copied);

// True when a file (not a directory) of exactly that name exists; a name with
// "*" or "?" never does.
bool FileExists(std::string_view name);

// True when the directory exists; one trailing separator is ignored.
bool DirectoryExists(std::string_view name);

// True when the two names are one file, or two files of the same bytes; a
// name that cannot be read never is.
bool SameContents(std::string_view a, std::string_view b);

// Size of the first entry matching the name (wildcards allowed), 0 if none.
uint32_t FileSizeOf(std::string_view name);

// Deletes every ordinary file matching the pattern; hidden, system,
// read-only entries and directories are passed over, as are failures.
// Answers true when every file it found is gone: another search of the
// same pattern would then find nothing that was there before.
bool DeleteFiles(std::string_view pattern);
