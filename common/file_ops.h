// Copying, moving, testing and deleting files by DOS name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Console;

enum class Overwrite { kNo, kYes };
enum class RemoveSource { kNo, kYes };

// CopyFile results. Callers rely on 0 (done) and 12 (destination exists);
// every other code is a plain failure.
constexpr uint16_t kCopyOk = 0;
constexpr uint16_t kCopyNoDestinationDir = 3;
constexpr uint16_t kCopyCannotCreate = 7;
constexpr uint16_t kCopyCannotOpenSource = 8;
constexpr uint16_t kCopyDiskFull = 9;
constexpr uint16_t kCopySourceMissing = 11;
constexpr uint16_t kCopyDestinationExists = 12;

// Copies (or, with RemoveSource::kYes, moves) one file. The checks for the
// destination directory, the source and an existing destination all run and
// the last failing one decides the code; each failure from the source check
// on writes its console line. The copy is written under a temporary name in
// the destination directory and renamed into place when complete, so a
// destination never holds half a file. Copying a file onto itself changes
// nothing and answers 0. The destination gets the time it was written.
uint16_t CopyFile(Console& console, std::string_view source, std::string_view destination,
                  Overwrite overwrite, RemoveSource remove_source);

// The console line of a copy failure: "Error creating file  - D:\X" and so on.
void ReportCopyError(Console& console, uint16_t code, std::string_view name);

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
void DeleteFiles(std::string_view pattern);
