// Files and directories by DOS name. Every call resolves its names through
// ResolveHostPath and answers DOS result numbers (0 = done).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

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

  [[nodiscard]] int Open(std::string_view dos_name, OpenMode mode);
  // The same for a host path taken exactly as spelt (see exact_entry.h).
  [[nodiscard]] int OpenExact(const std::string& host_path, OpenMode mode);
  // Opens as OpenMode::kReadArrival does, and says what the entry is in
  // *facts. An entry refused for what it is (a link, a directory, a FIFO
  // or device: 5) has its host path and kind there too; after any other
  // failure the host path is empty.
  [[nodiscard]] int OpenArrival(std::string_view dos_name, EntryFacts* facts);
  [[nodiscard]] int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes at the current position; *got gets the count.
  [[nodiscard]] int Read(void* buf, size_t n, size_t* got);
  // One read of up to n bytes: fewer is no sign of the end, 0 is.
  [[nodiscard]] int ReadSome(void* buf, size_t n, size_t* got);
  // Writes all n bytes at the current position (101 when the disk is full).
  [[nodiscard]] int Write(const void* buf, size_t n);
  [[nodiscard]] int Write(std::string_view text) { return Write(text.data(), text.size()); }
  [[nodiscard]] int ReadAt(uint64_t offset, void* buf, size_t n, size_t* got);
  [[nodiscard]] int WriteAt(uint64_t offset, const void* buf, size_t n);
  [[nodiscard]] int Seek(uint64_t offset);
  [[nodiscard]] int Size(uint64_t* size);
  [[nodiscard]] int Truncate(uint64_t size);
  [[nodiscard]] int Sync();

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
// "." and ".." are never returned. A missing directory gives an empty list
// and *error 3 (when error is given).
std::vector<DirEntry> FindFiles(std::string_view dos_pattern, uint8_t mask,
                                SearchOrder order = SearchOrder::kByName, int* error = nullptr);

// Attributes of an existing entry, or error 2 / 3.
[[nodiscard]] int GetAttributes(std::string_view dos_name, uint8_t* attributes);
[[nodiscard]] int GetFileSize(std::string_view dos_name, uint64_t* size);
// The last modification, in local time.
[[nodiscard]] int GetModificationTime(std::string_view dos_name, DosDateTime* local);
// Device and inode, so callers can tell when two names are one file.
[[nodiscard]] int GetFileIdentity(std::string_view dos_name, uint64_t* device, uint64_t* inode);

[[nodiscard]] int DeleteFile(std::string_view dos_name);  // read-only files: 5
[[nodiscard]] int RenameFile(std::string_view from, std::string_view to);
// Whether a rename may replace a file of the target name.
enum class Replace { kNo, kYes };
// Renames within one file system; with Replace::kNo an existing target
// fails with 80 instead of being replaced. 17 when the two names lie on
// different devices.
[[nodiscard]] int MoveByRename(std::string_view from, std::string_view to, Replace replace);
// Gives an existing file a second name (a hard link): both names are then
// one file. An existing `to` is never replaced (80); 17 when the two names
// lie on different devices, 5 when the file system has no links.
[[nodiscard]] int LinkFile(std::string_view from, std::string_view to);
// Sets a file's modification time to now.
[[nodiscard]] int TouchNow(std::string_view dos_name);
[[nodiscard]] int MakeDirectory(std::string_view dos_name);
[[nodiscard]] int RemoveDirectory(std::string_view dos_name);
[[nodiscard]] int ChangeDirectory(std::string_view dos_name);

// Creates a new file with a unique name in `dos_dir` (which ends with a
// separator), its name made of `prefix` and a counter; *name gets the full
// DOS name. The file is created exclusively, so no other file is replaced.
// True for a name CreateUniqueFile makes with that prefix and suffix
// (prefix, digits, "_", digits, suffix; letters without regard to case).
bool IsUniqueFileName(std::string_view name, std::string_view prefix, std::string_view suffix);

[[nodiscard]] int CreateUniqueFile(std::string_view dos_dir, std::string_view prefix,
                                   std::string_view suffix, DosFile* file, std::string* name);

// The whole contents of a file.
[[nodiscard]] int ReadWholeFile(std::string_view dos_name, std::string* contents);

// Forces the directory's entries (names made, renamed, removed) to the disk.
[[nodiscard]] int SyncDirectory(std::string_view dos_dir);

// The total size of the regular files in a directory and every directory
// below it, hidden ones included. Links are not followed and count nothing;
// an entry that goes away during the walk counts nothing either.
[[nodiscard]] int DirectoryTreeSize(std::string_view dos_dir, uint64_t* bytes);

// Removes everything inside a directory: files, links (never what they
// point to) and subdirectories with all they hold, hidden entries included.
// The directory itself stays. Answers the first failure, after trying the
// rest.
[[nodiscard]] int EmptyDirectory(std::string_view dos_dir);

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

// Looks at an existing entry without following a link; 2 or 3 when there
// is none.
[[nodiscard]] int LookAtEntry(std::string_view dos_name, EntryFacts* facts);

// The same look through a link: what a file of that name holds.
[[nodiscard]] int LookAtFollowed(std::string_view dos_name, EntryFacts* facts);

// Deletes the file that `facts` describe, by its host path: read-only
// files and directories are refused (5) as DeleteFile refuses them.
[[nodiscard]] int DeleteLookedAt(const EntryFacts& facts);

}  // namespace dos
