#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/aside_directory.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exact_entry.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"
#include "platform/syscalls.h"
#include "platform/temporary_names.h"

namespace dos {

namespace {

uint8_t AttributesOf(const std::string& name, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode))
    a |= kAttrDirectory;
  else
    a |= kAttrArchive;
  if (!name.empty() && name[0] == '.') a |= kAttrHidden;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

// ENOENT means 2 when the parent directory exists and 3 when it does not.
DosError NotFoundError(const std::string& host) {
  std::string parent = host;
  while (!parent.empty() && parent.back() == '/') parent.pop_back();
  size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return kFileNotFound;
  parent.resize(slash);
  if (parent.empty()) parent.push_back('/');
  struct stat st;
  if (Sys().stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

Failure ErrorOf(int err, const std::string& host, IoOp op) {
  if (err == ENOENT) return DosFailure(NotFoundError(host), host);
  return HostFailure(op, host, err);
}

Status Resolve(std::string_view dos_name, std::string* host,
               LookupFor purpose = LookupFor::kExisting) {
  HostPath hp = ResolveHostPathFor(dos_name, purpose);
  if (hp.error != kOk) return DosFailure(hp.error, dos_name);
  *host = hp.path;
  return {};
}

// Runs `call` on a name expected to exist: first on what the kept listing
// of its resolved directory says, else on the name as spelt, which is the
// whole answer whenever that entry exists (an exact match wins); only when
// that is not there on the name resolved again without regard to case.
// *host gets the path the last try used. `call` answers 0 or -1 with errno
// set; OnExisting answers 0, -1 with errno set, or the failure of the
// name's resolution in *unresolved.
template <typename Call>
int OnExisting(std::string_view dos_name, std::string* host, Call call, Failure* unresolved) {
  ResolverEntry entry(dos_name);
  std::string spelt = KeptHostPath(dos_name);
  if (spelt.empty()) spelt = SpeltHostPath(dos_name);
  int first_errno = 0;
  if (!spelt.empty()) {
    *host = spelt;
    if (call(spelt) == 0) return 0;
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    first_errno = errno;
  }
  if (Status s =
          Resolve(dos_name, host,
                  first_errno == ENOENT ? LookupFor::kExistingNotAsSpelt : LookupFor::kExisting);
      !s) {
    *unresolved = s.error();
    return 1;
  }
  if (*host == spelt) {
    errno = first_errno;
    return -1;
  }
  return call(*host) == 0 ? 0 : -1;
}

// OnExisting for a stat or lstat.
Status StatExisting(std::string_view dos_name, bool follow, std::string* host, struct stat* st) {
  Failure unresolved;
  int rc = OnExisting(
      dos_name, host,
      [&](const std::string& path) {
        return follow ? Sys().stat(path.c_str(), st) : Sys().lstat(path.c_str(), st);
      },
      &unresolved);
  if (rc > 0) return unresolved;
  if (rc < 0) return ErrorOf(errno, *host, IoOp::kOther);
  return {};
}

}  // namespace

DosFile::~DosFile() { (void)Close(); }

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_), host_path_(std::move(other.host_path_)) {
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    (void)Close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
  }
  return *this;
}

namespace {

// The open(2) flags of each mode.
int OpenFlagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kWrite:
      return O_WRONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_WRONLY | O_APPEND;
    case OpenMode::kAppendOrCreate:
      return O_WRONLY | O_APPEND | O_CREAT;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kReadArrival:
      return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
  }
  return O_RDONLY;
}

}  // namespace

Status DosFile::Open(std::string_view dos_name, OpenMode mode) {
  (void)Close();
  const int flags = OpenFlagsOf(mode);
  std::string host;
  if (mode == OpenMode::kReadArrival) {
    // Checked on the open file, so nothing can be swapped in between.
    int fd = -1;
    Failure unresolved;
    int rc = OnExisting(
        dos_name, &host,
        [&](const std::string& path) {
          fd = Sys().open(path.c_str(), flags | O_CLOEXEC, 0);
          return fd < 0 ? -1 : 0;
        },
        &unresolved);
    if (rc > 0) return unresolved;
    if (rc < 0)
      return errno == ELOOP ? DosFailure(kAccessDenied, host) : ErrorOf(errno, host, IoOp::kOpen);
    struct stat st;
    if (Sys().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      Sys().close(fd);
      return DosFailure(kAccessDenied, host);
    }
    fd_ = fd;
    host_path_ = host;
    return {};
  }
  // A directory is never a file, and, like DOS, a read-only file is not
  // opened for writing even by root: both are access denied. A name that
  // may be made is looked up first, so an existing file in another case is
  // the one opened; one that must exist is tried as spelt first.
  struct stat st;
  bool exists = false;
  if (flags & O_CREAT) {
    TRY(Resolve(dos_name, &host, LookupFor::kNew));
    exists = Sys().stat(host.c_str(), &st) == 0;
  } else {
    Status looked = StatExisting(dos_name, true, &host, &st);
    if (looked.dos_error() == kInvalidDrive) return looked;
    exists = looked.ok();
  }
  if (exists && (S_ISDIR(st.st_mode) || (mode != OpenMode::kRead && !(st.st_mode & S_IWUSR))))
    return DosFailure(kAccessDenied, host);
  int fd = Sys().open(host.c_str(), flags, 0666);
  if (fd < 0) return ErrorOf(errno, host, IoOp::kOpen);
  if (mode == OpenMode::kCreate) NoteDirectoryEntry(host, true);
  fd_ = fd;
  host_path_ = host;
  return {};
}

Status DosFile::OpenExact(const std::string& host_path, OpenMode mode) {
  (void)Close();
  // An exact host path is taken as it is: an arrival is only read.
  const int flags = mode == OpenMode::kReadArrival ? O_RDONLY : OpenFlagsOf(mode);
  int fd = Sys().open(host_path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return DosFailure(kFileExists, host_path);
    return ErrorOf(errno, host_path, IoOp::kOpen);
  }
  if (flags & O_CREAT) NoteDirectoryEntry(host_path, true);
  fd_ = fd;
  host_path_ = host_path;
  return {};
}

Status DosFile::Close() {
  if (fd_ < 0) return {};
  int rc = Sys().close(fd_);
  fd_ = -1;
  if (rc != 0) return HostFailure(IoOp::kWrite, host_path_, errno);
  return {};
}

Result<size_t> DosFile::Read(void* buf, size_t n) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = Sys().read(fd_, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return HostFailure(IoOp::kRead, host_path_, errno);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return got;
}

Status DosFile::Write(const void* buf, size_t n) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = Sys().write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return HostFailure(IoOp::kWrite, host_path_, errno);
    }
    if (w == 0) return DosFailure(kDiskWriteError, host_path_);
    done += size_t(w);
  }
  return {};
}

Result<size_t> DosFile::ReadAt(uint64_t offset, void* buf, size_t n) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = Sys().pread(fd_, p + got, n - got, off_t(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return HostFailure(IoOp::kRead, host_path_, errno);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return got;
}

Status DosFile::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = Sys().pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return HostFailure(IoOp::kWrite, host_path_, errno);
    }
    if (w == 0) return DosFailure(kDiskWriteError, host_path_);
    done += size_t(w);
  }
  return {};
}

Status DosFile::Seek(uint64_t offset) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  if (Sys().lseek(fd_, off_t(offset), SEEK_SET) < 0)
    return HostFailure(IoOp::kRead, host_path_, errno);
  return {};
}

Result<uint64_t> DosFile::Size() {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  struct stat st;
  if (Sys().fstat(fd_, &st) != 0) return HostFailure(IoOp::kRead, host_path_, errno);
  return uint64_t(st.st_size);
}

Status DosFile::Truncate(uint64_t size) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  if (Sys().ftruncate(fd_, off_t(size)) != 0) return HostFailure(IoOp::kWrite, host_path_, errno);
  return {};
}

Status DosFile::Sync() {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  if (Sys().fsync(fd_) != 0) return HostFailure(IoOp::kWrite, host_path_, errno);
  return {};
}

namespace {

// Every name in the directory of a search pattern: from its watched listing,
// else from one reading, which is kept as the directory's listing for later
// lookups (with the time the directory had before it).
Status NamesOfDirectory(std::string_view dir_part, std::string* host_dir,
                        std::vector<std::string>* names) {
  if (dir_part.empty()) {
    host_dir->assign(1, '.');
  } else {
    HostPath hp = ResolveHostPath(dir_part);
    if (hp.error != kOk) return DosFailure(hp.error, dir_part);
    *host_dir = std::move(hp.path);
  }
  // A watched directory's listing is exact: its names need no reading.
  if (WatchedNames(*host_dir, names)) return {};
  std::optional<int> watch = StartWatching(*host_dir);
  DIR* d = Sys().opendir(host_dir->c_str());
  if (!d) {
    const int err = errno;
    AbandonWatch(watch);
    if (err == ENOENT || err == ENOTDIR) return DosFailure(kPathNotFound, *host_dir);
    return HostFailure(IoOp::kOther, *host_dir, err);
  }
  struct stat dir_st;
  const bool keep = Sys().stat(host_dir->c_str(), &dir_st) == 0;
  while (struct dirent* e = Sys().readdir(d)) names->emplace_back(e->d_name);
  Sys().closedir(d);
  if (keep) {
    KeepListing(*host_dir, int64_t(dir_st.st_mtim.tv_sec) * 1000000000 + dir_st.st_mtim.tv_nsec,
                *names, watch);
  } else {
    AbandonWatch(watch);
  }
  return {};
}

}  // namespace

Result<std::vector<DirEntry>> FindFiles(std::string_view dos_pattern, uint8_t mask,
                                        SearchOrder order) {
  std::vector<DirEntry> out;
  const std::string pattern = NameAndExtension(dos_pattern);
  std::string host_dir;
  std::vector<std::string> all_names;
  TRY(NamesOfDirectory(DirectoryOf(dos_pattern), &host_dir, &all_names));
  std::string prefix = host_dir;
  if (prefix.back() != '/') prefix += '/';
  for (const std::string& name : all_names) {
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    struct stat st;
    if (Sys().stat((prefix + name).c_str(), &st) != 0) continue;
    DirEntry entry;
    entry.name = name;
    entry.attributes = AttributesOf(name, st);
    uint8_t special = entry.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
    if ((special & mask) != special) continue;
    entry.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    entry.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.push_back(std::move(entry));
  }
  if (order == SearchOrder::kByName) {
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  } else {
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
      if (a.mtime_ns != b.mtime_ns) return a.mtime_ns < b.mtime_ns;
      return a.name < b.name;
    });
  }
  return out;
}

Result<std::vector<std::string>> FindNames(std::string_view dos_pattern) {
  const std::string pattern = NameAndExtension(dos_pattern);
  std::string host_dir;
  std::vector<std::string> names;
  TRY(NamesOfDirectory(DirectoryOf(dos_pattern), &host_dir, &names));
  std::erase_if(names, [&](const std::string& name) {
    return name.empty() || name[0] == '.' || !WildcardMatch(pattern, name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<DirEntry> FindFilesOrNone(std::string_view dos_pattern, uint8_t mask,
                                      SearchOrder order) {
  Result<std::vector<DirEntry>> found = FindFiles(dos_pattern, mask, order);
  if (!found) return {};
  return std::move(found).value();
}

Result<uint8_t> GetAttributes(std::string_view dos_name) {
  std::string host;
  struct stat st;
  TRY(StatExisting(dos_name, true, &host, &st));
  std::string trimmed = host;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return AttributesOf(NameAndExtension(trimmed), st);
}

Result<uint64_t> GetFileSize(std::string_view dos_name) {
  std::string host;
  struct stat st;
  TRY(StatExisting(dos_name, true, &host, &st));
  return uint64_t(st.st_size);
}

Result<DosDateTime> GetModificationTime(std::string_view dos_name) {
  std::string host;
  struct stat st;
  TRY(StatExisting(dos_name, true, &host, &st));
  return LocalDateTime(int64_t(st.st_mtim.tv_sec));
}

Result<FileIdentity> GetFileIdentity(std::string_view dos_name) {
  std::string host;
  struct stat st;
  TRY(StatExisting(dos_name, true, &host, &st));
  return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

Status DeleteFile(std::string_view dos_name) {
  Result<EntryFacts> facts = LookAtEntry(dos_name);
  if (!facts) return facts.error();
  return DeleteLookedAt(*facts);
}

namespace {

// A rename of an entry expected to exist to a name that may be new: the
// target is looked up first (an existing entry in another case is the one
// replaced or refused), the source is tried as spelt first.
// Renames `from` to `to`; *host_to gets the host path it now has.
Status RenameExisting(std::string_view from, std::string_view to, bool replace,
                      std::string* host_to_out = nullptr) {
  std::string host_from, local_to;
  std::string& host_to = host_to_out ? *host_to_out : local_to;
  TRY(Resolve(to, &host_to, LookupFor::kNew));
  Failure unresolved;
  int rc = OnExisting(
      from, &host_from,
      [&](const std::string& path) {
        return replace ? Sys().rename(path.c_str(), host_to.c_str())
                       : Sys().rename_noreplace(path.c_str(), host_to.c_str());
      },
      &unresolved);
  if (rc > 0) return unresolved;
  if (rc != 0) return ErrorOf(errno, host_from, IoOp::kOther);
  NoteRenamedEntry(host_from, host_to);
  return {};
}

}  // namespace

Status RenameFile(std::string_view from, std::string_view to) {
  return RenameExisting(from, to, true);
}

Status MoveByRename(std::string_view from, std::string_view to, Replace replace) {
  return RenameExisting(from, to, replace == Replace::kYes);
}

Result<ResolvedPath> MoveByRenameTo(std::string_view from, std::string_view to, Replace replace) {
  std::string host_to;
  TRY(RenameExisting(from, to, replace == Replace::kYes, &host_to));
  return AsResolved(std::move(host_to));
}

Result<ResolvedPath> MoveByRenameTo(const ResolvedPath& from, std::string_view to,
                                    Replace replace) {
  std::string host_to;
  TRY(Resolve(to, &host_to, LookupFor::kNew));
  const std::string& host_from = from.host();
  const int rc = replace == Replace::kYes
                     ? Sys().rename(host_from.c_str(), host_to.c_str())
                     : Sys().rename_noreplace(host_from.c_str(), host_to.c_str());
  if (rc != 0) return ErrorOf(errno, host_from, IoOp::kOther);
  NoteRenamedEntry(host_from, host_to);
  return AsResolved(std::move(host_to));
}

Status LinkFile(std::string_view from, std::string_view to) {
  std::string host_from, host_to;
  TRY(Resolve(from, &host_from));
  TRY(Resolve(to, &host_to, LookupFor::kNew));
  if (Sys().link(host_from.c_str(), host_to.c_str()) != 0)
    return ErrorOf(errno, host_from, IoOp::kOther);
  NoteDirectoryEntry(host_to, true);
  return {};
}

Status TouchNow(std::string_view dos_name) {
  std::string host;
  Failure unresolved;
  int rc = OnExisting(
      dos_name, &host,
      [](const std::string& path) { return Sys().utimensat(AT_FDCWD, path.c_str(), nullptr, 0); },
      &unresolved);
  if (rc > 0) return unresolved;
  if (rc < 0) return ErrorOf(errno, host, IoOp::kOther);
  return {};
}

Status TouchNow(const ResolvedPath& file) {
  if (Sys().utimensat(AT_FDCWD, file.host().c_str(), nullptr, 0) != 0)
    return ErrorOf(errno, file.host(), IoOp::kOther);
  return {};
}

Status MakeDirectory(std::string_view dos_name) {
  std::string host;
  TRY(Resolve(dos_name, &host, LookupFor::kNew));
  if (Sys().mkdir(host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return DosFailure(kAccessDenied, host);  // as DOS answers
    return ErrorOf(errno, host, IoOp::kOther);
  }
  NoteDirectoryEntry(host, true);
  return {};
}

Status RemoveDirectory(std::string_view dos_name) {
  std::string host;
  TRY(Resolve(dos_name, &host));
  if (Sys().rmdir(host.c_str()) != 0) return ErrorOf(errno, host, IoOp::kOther);
  NoteDirectoryEntry(host, false);
  return {};
}

Status ChangeDirectory(std::string_view dos_name) {
  std::string host;
  TRY(Resolve(dos_name, &host));
  if (Sys().chdir(host.c_str()) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return DosFailure(kPathNotFound, host);
    return HostFailure(IoOp::kOther, host, errno);
  }
  return {};
}

bool IsUniqueFileName(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() < prefix.size() + suffix.size() + 3) return false;
  if (!EqualNoCase(name.substr(0, prefix.size()), prefix) ||
      !EqualNoCase(name.substr(name.size() - suffix.size()), suffix))
    return false;
  std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t bar = middle.find('_');
  if (bar == 0 || bar == std::string_view::npos || bar + 1 == middle.size()) return false;
  for (size_t i = 0; i < middle.size(); ++i)
    if (i != bar && (middle[i] < '0' || middle[i] > '9')) return false;
  return true;
}

Result<UniqueFile> CreateUniqueFile(std::string_view dos_dir, std::string_view prefix,
                                    std::string_view suffix, TemporaryPlace place) {
  // The directory as kept or spelt first: when it is there, every component
  // matched; only when it is not is it resolved without regard to case.
  ResolverEntry entry(dos_dir);
  std::string host_dir = KeptHostPath(dos_dir);
  if (host_dir.empty()) host_dir = SpeltHostPath(dos_dir);
  bool resolved = host_dir.empty();
  if (resolved) TRY(Resolve(dos_dir, &host_dir));
  if (host_dir.empty() || host_dir.back() != '/') host_dir += '/';
  // The directory the temporary is made in: `host_dir`, or its subdirectory.
  auto made_in = [&]() -> const std::string* {
    const std::string* aside =
        place == TemporaryPlace::kAside ? AsideDirectoryFor(host_dir) : nullptr;
    return aside != nullptr ? aside : &host_dir;
  };
  const std::string* temp_dir = made_in();
  UniqueFile made;
  std::string path;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string leaf = NextTemporaryLeaf(*temp_dir, prefix, suffix);
    path.reserve(temp_dir->size() + leaf.size());
    path.assign(*temp_dir).append(leaf);
    // Made exclusively and kept open: no file is replaced, and the file the
    // caller gets is the one made.
    Status opened = made.file.OpenExact(path, OpenMode::kCreateNew);
    const DosError e = opened.dos_error();
    if (e == kFileExists) continue;
    if (temp_dir != &host_dir && (e == kFileNotFound || e == kPathNotFound || e == kAccessDenied)) {
      // The subdirectory went, or refuses files: this one is made beside. A
      // full disk or a failing one would refuse it beside as well.
      temp_dir = &host_dir;
      AsideDirectoryFailed(host_dir, e);
      continue;
    }
    if ((e == kFileNotFound || e == kPathNotFound) && !resolved) {
      resolved = true;
      TRY(Resolve(dos_dir, &host_dir));
      if (host_dir.empty() || host_dir.back() != '/') host_dir += '/';
      temp_dir = made_in();
      continue;
    }
    if (!opened) return opened.error();
    NoteTemporaryMade(made.file.host_path());
    const bool aside = temp_dir != &host_dir;
    made.name.reserve(dos_dir.size() + kAsideDirectoryName.size() + 1 + leaf.size());
    made.name.append(dos_dir);
    if (aside) made.name.append(kAsideDirectoryName).push_back('\\');
    made.name.append(leaf);
    made.host_dir = std::move(host_dir);
    return made;
  }
  return DosFailure(kAccessDenied, host_dir);
}

Status SyncDirectory(std::string_view dos_dir) {
  std::string host;
  TRY(Resolve(dos_dir, &host));
  int fd = Sys().open(host.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return ErrorOf(errno, host, IoOp::kOpen);
  Status synced;
  if (Sys().fsync(fd) != 0) synced = HostFailure(IoOp::kWrite, host, errno);
  Sys().close(fd);
  return synced;
}

Result<std::string> ReadWholeFile(std::string_view dos_name) {
  std::string contents;
  DosFile f;
  TRY(f.Open(dos_name, OpenMode::kRead));
  char buf[65536];
  for (;;) {
    Result<size_t> got = f.Read(buf, sizeof buf);
    if (!got) return got.error();
    if (*got == 0) break;
    contents.append(buf, *got);
  }
  TRY(f.Close());
  return contents;
}

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Result<uint64_t> DirectoryTreeSize(std::string_view dos_dir) {
  uint64_t bytes = 0;
  std::string root;
  TRY(Resolve(dos_dir, &root));
  // A stack instead of recursion: the depth of a tree that an archiver
  // wrote is not ours to choose.
  std::vector<std::string> pending = {WithSlash(root)};
  std::vector<std::string> names;
  bool first = true;
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    Status listed = ExactDirectoryNames(dir, &names);
    if (!listed && first) return listed.error();
    first = false;
    for (const std::string& name : names) {
      struct stat st;
      if (Sys().lstat((dir + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        pending.push_back(dir + name + "/");
      else if (S_ISREG(st.st_mode))
        bytes += uint64_t(st.st_size);
    }
  }
  return bytes;
}

Status EmptyDirectory(std::string_view dos_dir) {
  std::string root;
  TRY(Resolve(dos_dir, &root));
  root = WithSlash(root);
  Status failure;
  auto note = [&failure](Failure f) {
    if (failure) failure = std::move(f);
  };
  // Files go as they are found; directories afterwards, the deepest first
  // (the reverse of the order they were found in).
  std::vector<std::string> pending = {root};
  std::vector<std::string> directories;
  std::vector<std::string> names;
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    if (Status listed = ExactDirectoryNames(dir, &names); !listed) {
      note(listed.error());
      continue;
    }
    for (const std::string& name : names) {
      std::string host = dir + name;
      struct stat st;
      if (Sys().lstat(host.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        directories.push_back(host);
        pending.push_back(host + "/");
      } else if (Sys().unlink(host.c_str()) == 0) {
        NoteDirectoryEntry(host, false);
      } else if (errno != ENOENT) {
        note(ErrorOf(errno, host, IoOp::kOther));
      }
    }
  }
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    if (Sys().rmdir(it->c_str()) == 0)
      NoteDirectoryEntry(*it, false);
    else if (errno != ENOENT)
      note(ErrorOf(errno, *it, IoOp::kOther));
  }
  return failure;
}

namespace {

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kRegular;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(st.st_mode)) return EntryKind::kSymbolicLink;
  return EntryKind::kOther;
}

void FillFacts(const std::string& host, const struct stat& st, EntryFacts* facts) {
  facts->host_path = host;
  facts->kind = KindOf(st);
  std::string trimmed = host;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  facts->attributes = AttributesOf(NameAndExtension(trimmed), st);
  facts->size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  facts->mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  facts->links = uint64_t(st.st_nlink);
}

}  // namespace

Result<size_t> DosFile::ReadSome(void* buf, size_t n) {
  if (fd_ < 0) return DosFailure(kFileNotOpen, host_path_);
  for (;;) {
    ssize_t r = Sys().read(fd_, buf, n);
    if (r >= 0) return size_t(r);
    if (errno != EINTR) return HostFailure(IoOp::kRead, host_path_, errno);
  }
}

ArrivalOpened DosFile::OpenArrival(std::string_view dos_name) {
  (void)Close();
  ArrivalOpened answer;
  EntryFacts* facts = &answer.facts;
  // The open answers what a look before it would: a link fails it, and
  // the open file tells the rest, so nothing can be swapped in between.
  std::string host;
  int fd = -1;
  Failure unresolved;
  int rc = OnExisting(
      dos_name, &host,
      [&](const std::string& path) {
        fd = Sys().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        return fd < 0 ? -1 : 0;
      },
      &unresolved);
  if (rc > 0) {
    answer.opened = unresolved;
    return answer;
  }
  if (rc < 0) {
    if (errno != ELOOP) {
      answer.opened = ErrorOf(errno, host, IoOp::kOpen);
      return answer;
    }
    facts->host_path = host;
    facts->kind = EntryKind::kSymbolicLink;
    answer.opened = DosFailure(kAccessDenied, host);
    return answer;
  }
  struct stat st;
  if (Sys().fstat(fd, &st) != 0) {
    answer.opened = HostFailure(IoOp::kOpen, host, errno);
    Sys().close(fd);
    return answer;
  }
  FillFacts(host, st, facts);
  if (!S_ISREG(st.st_mode)) {
    Sys().close(fd);
    answer.opened = DosFailure(kAccessDenied, host);
    return answer;
  }
  fd_ = fd;
  host_path_ = host;
  return answer;
}

namespace {

Result<EntryFacts> LookAt(std::string_view dos_name, bool follow_links) {
  std::string host;
  struct stat st;
  TRY(StatExisting(dos_name, follow_links, &host, &st));
  EntryFacts facts;
  FillFacts(host, st, &facts);
  return facts;
}

}  // namespace

Result<EntryFacts> LookAtEntry(std::string_view dos_name) { return LookAt(dos_name, false); }

Result<EntryFacts> LookAtFollowed(std::string_view dos_name) { return LookAt(dos_name, true); }

ResolvedPath PlaceOf(const EntryFacts& facts) { return AsResolved(facts.host_path); }

Status DeleteLookedAt(const EntryFacts& facts) {
  if (facts.kind == EntryKind::kDirectory || (facts.attributes & kAttrReadOnly))
    return DosFailure(kAccessDenied, facts.host_path);
  if (Sys().unlink(facts.host_path.c_str()) != 0)
    return ErrorOf(errno, facts.host_path, IoOp::kOther);
  NoteDirectoryEntry(facts.host_path, false);
  return {};
}

}  // namespace dos
