// Files and directories by DOS name. Every call resolves its names through
// ResolveHostPath, except those given a ResolvedPath (resolved_path.h),
// which use it as it is; a failure carries its DOS result number.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/resolved_path.h"
#include "platform/result.h"

namespace dos {

// DOS attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
constexpr uint8_t kAttrAnyFile = 0x3F;

enum class OpenMode {
  kRead,            // existing file, read only
  kWrite,           // existing file, write only
  kReadWrite,       // existing file, read and write
  kCreate,          // create or truncate, read and write
  kAppend,          // existing file, writes go to its end
  kAppendOrCreate,  // the same, the file made when missing
  kCreateNew,       // a new file only; an existing name fails with 80
  // A file another node sent: read only, never through a symbolic link and
  // never waiting on a FIFO or a device; anything but a regular file is
  // access denied (5).
  kReadArrival,
};

// What a directory entry is, looked at without following a link.
enum class EntryKind { kRegular, kDirectory, kSymbolicLink, kOther };

struct EntryFacts;
struct ArrivalOpened;

// An open file. Closed on destruction. Sharing modes have no meaning on the
// host: others may always read and write the file too.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  Status Open(std::string_view dos_name, OpenMode mode);
  // The same for a host path taken exactly as spelt (see exact_entry.h).
  Status OpenExact(const std::string& host_path, OpenMode mode);
  // Opens as OpenMode::kReadArrival does, and says what the entry is. An
  // entry refused for what it is (a link, a directory, a FIFO or device: 5)
  // has its host path and kind there too; after any other failure the host
  // path is empty.
  [[nodiscard]] ArrivalOpened OpenArrival(std::string_view dos_name);
  Status Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes at the current position; answers the count.
  Result<size_t> Read(void* buf, size_t n);
  // One read of up to n bytes: fewer is no sign of the end, 0 is.
  Result<size_t> ReadSome(void* buf, size_t n);
  // Writes all n bytes at the current position (101 when the disk is full).
  Status Write(const void* buf, size_t n);
  Status Write(std::string_view text) { return Write(text.data(), text.size()); }
  Result<size_t> ReadAt(uint64_t offset, void* buf, size_t n);
  Status WriteAt(uint64_t offset, const void* buf, size_t n);
  Status Seek(uint64_t offset);
  Result<uint64_t> Size();
  Status Truncate(uint64_t size);
  Status Sync();

  const std::string& host_path() const { return host_path_; }

 private:
  int fd_ = -1;
  std::string host_path_;
};

// What a directory search finds.
struct DirEntry {
  std::string name;  // as spelt on the host
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t links = 1;  // names the entry has (hard links)
};

enum class SearchOrder { kByName, kOldestFirst };

// Every entry of the pattern's directory whose name matches the pattern's
// last component by the DOS wildcard rule. Ordinary files always qualify;
// hidden, system and directory entries only when their bit is in `mask`.
// "." and ".." are never returned. Nothing matching is an empty list; a
// directory that is missing (error 3) or cannot be read is a failure.
Result<std::vector<DirEntry>> FindFiles(std::string_view dos_pattern, uint8_t mask,
                                        SearchOrder order = SearchOrder::kByName);

// The names FindFiles(dos_pattern, kAttrReadOnly) would find, in name order,
// without a look at each entry: for a caller that needs only the names of a
// large directory. An entry is not told from a directory of a matching name,
// which is found too.
Result<std::vector<std::string>> FindNames(std::string_view dos_pattern);

// FindFiles for a caller to whom a directory that cannot be searched holds
// nothing (as a DOS search that fails finds no file).
std::vector<DirEntry> FindFilesOrNone(std::string_view dos_pattern, uint8_t mask,
                                      SearchOrder order = SearchOrder::kByName);

// Attributes of an existing entry, or error 2 / 3.
Result<uint8_t> GetAttributes(std::string_view dos_name);
Result<uint64_t> GetFileSize(std::string_view dos_name);
// The last modification, in local time.
Result<DosDateTime> GetModificationTime(std::string_view dos_name);
// Device and inode, so callers can tell when two names are one file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
Result<FileIdentity> GetFileIdentity(std::string_view dos_name);

Status DeleteFile(std::string_view dos_name);  // read-only files: 5
Status RenameFile(std::string_view from, std::string_view to);
// Whether a rename may replace a file of the target name.
enum class Replace { kNo, kYes };
// Renames within one file system; with Replace::kNo an existing target
// fails with 80 instead of being replaced. 17 when the two names lie on
// different devices.
Status MoveByRename(std::string_view from, std::string_view to, Replace replace);
// MoveByRename, answering where the file now is: the step that moved a file
// goes on with that and does not resolve its new name again.
Result<ResolvedPath> MoveByRenameTo(std::string_view from, std::string_view to, Replace replace);
// The same for a file already found (PlaceOf): renamed from there, without
// resolving its name again.
Result<ResolvedPath> MoveByRenameTo(const ResolvedPath& from, std::string_view to, Replace replace);
// Gives an existing file a second name (a hard link): both names are then
// one file. An existing `to` is never replaced (80); 17 when the two names
// lie on different devices, 5 when the file system has no links.
Status LinkFile(std::string_view from, std::string_view to);
// Sets a file's modification time to now.
Status TouchNow(std::string_view dos_name);
Status TouchNow(const ResolvedPath& file);
Status MakeDirectory(std::string_view dos_name);
Status RemoveDirectory(std::string_view dos_name);
Status ChangeDirectory(std::string_view dos_name);

// True for a name CreateUniqueFile makes with that prefix and suffix
// (prefix, digits, "_", digits, suffix; letters without regard to case).
bool IsUniqueFileName(std::string_view name, std::string_view prefix, std::string_view suffix);

// Where CreateUniqueFile makes a temporary for a directory: beside its
// files, or aside, in its subdirectory for temporaries (aside_directory.h),
// for a directory that receives many files; beside when that cannot be had.
enum class TemporaryPlace { kBeside, kAside };

struct UniqueFile {
  DosFile file;
  std::string name;      // its full DOS name
  std::string host_dir;  // the directory it is for, as a host path ending in "/"
};

// Creates a new file with a unique name for `dos_dir` (which ends with a
// separator), its name made of `prefix` and a counter; answers the open
// file and its names. The file is created exclusively, so no other file is
// replaced.
Result<UniqueFile> CreateUniqueFile(std::string_view dos_dir, std::string_view prefix,
                                    std::string_view suffix,
                                    TemporaryPlace place = TemporaryPlace::kBeside);

// Renames `temp`, a file CreateUniqueFile made (written and closed), into
// its directory as *leaf, never replacing an entry of that name in any case:
// a reader never finds part of a file under its final name. While *leaf is
// taken, `next(*leaf)` gives the name to try instead; *leaf ends as the name
// taken, or tried last. The directory is not resolved again. The temporary
// stays after a failure, for the caller to remove.
using NextLeaf = std::string (*)(std::string_view leaf);
Status PlaceNewFile(const UniqueFile& temp, std::string* leaf, NextLeaf next);

// The whole contents of a file.
Result<std::string> ReadWholeFile(std::string_view dos_name);

// Forces the directory's entries (names made, renamed, removed) to the disk.
Status SyncDirectory(std::string_view dos_dir);

// The total size of the regular files in a directory and every directory
// below it, hidden ones included. Links are not followed and count nothing;
// an entry that goes away during the walk counts nothing either.
Result<uint64_t> DirectoryTreeSize(std::string_view dos_dir);

// Removes everything inside a directory: files, links (never what they
// point to) and subdirectories with all they hold, hidden entries included.
// The directory itself stays. Answers the first failure, after trying the
// rest.
Status EmptyDirectory(std::string_view dos_dir);

// What one look at an entry found, a link not followed, with the host path
// it was found at: the calls soon after on the same file take these rather
// than looking again (and resolving the name again).
struct EntryFacts {
  std::string host_path;
  EntryKind kind = EntryKind::kOther;
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t links = 1;  // names the entry has (hard links)
};

// What DosFile::OpenArrival answers: whether it opened, and what the entry
// is (also when it was refused for that).
struct ArrivalOpened {
  Status opened;
  EntryFacts facts;
};

// Where a look found the entry: the calls that go on with the same file
// take this rather than its name.
ResolvedPath PlaceOf(const EntryFacts& facts);

// Looks at an existing entry without following a link; 2 or 3 when there
// is none.
Result<EntryFacts> LookAtEntry(std::string_view dos_name);

// The same look through a link: what a file of that name holds.
Result<EntryFacts> LookAtFollowed(std::string_view dos_name);

// Deletes the file that `facts` describe, by its host path: read-only
// files and directories are refused (5) as DeleteFile refuses them.
Status DeleteLookedAt(const EntryFacts& facts);

}  // namespace dos
