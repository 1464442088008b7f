#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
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
int NotFoundError(const std::string& host) {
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

int ErrorOf(int err, const std::string& host, IoOp op) {
  if (err == ENOENT) return NotFoundError(host);
  return FromErrno(err, op);
}

int Resolve(std::string_view dos_name, std::string* host,
            LookupFor purpose = LookupFor::kExisting) {
  HostPath hp = ResolveHostPathFor(dos_name, purpose);
  if (hp.error) return hp.error;
  *host = hp.path;
  return 0;
}

// Runs `call` on a name expected to exist: first on what the kept listing
// of its resolved directory says, else on the name as spelt, which is the
// whole answer whenever that entry exists (an exact match wins); only when
// that is not there on the name resolved again without regard to case.
// *host gets the path the last try used. `call` answers 0 or -1 with errno
// set.
template <typename Call>
int OnExisting(std::string_view dos_name, std::string* host, Call call) {
  std::string spelt = KeptHostPath(dos_name);
  if (spelt.empty()) spelt = SpeltHostPath(dos_name);
  int first_errno = 0;
  if (!spelt.empty()) {
    *host = spelt;
    if (call(spelt) == 0) return 0;
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    first_errno = errno;
  }
  if (int e =
          Resolve(dos_name, host,
                  first_errno == ENOENT ? LookupFor::kExistingNotAsSpelt : LookupFor::kExisting))
    return e;
  if (*host == spelt) {
    errno = first_errno;
    return -1;
  }
  return call(*host) == 0 ? 0 : -1;
}

// OnExisting for a stat or lstat: 0, or the DOS error.
int StatExisting(std::string_view dos_name, bool follow, std::string* host, struct stat* st) {
  int rc = OnExisting(dos_name, host, [&](const std::string& path) {
    return follow ? Sys().stat(path.c_str(), st) : Sys().lstat(path.c_str(), st);
  });
  if (rc > 0) return rc;
  return rc == 0 ? 0 : ErrorOf(errno, *host, IoOp::kOther);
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

int DosFile::Open(std::string_view dos_name, OpenMode mode) {
  (void)Close();
  const int flags = OpenFlagsOf(mode);
  std::string host;
  if (mode == OpenMode::kReadArrival) {
    // Checked on the open file, so nothing can be swapped in between.
    int fd = -1;
    int rc = OnExisting(dos_name, &host, [&](const std::string& path) {
      fd = Sys().open(path.c_str(), flags | O_CLOEXEC, 0);
      return fd < 0 ? -1 : 0;
    });
    if (rc > 0) return rc;
    if (rc < 0) return errno == ELOOP ? kAccessDenied : ErrorOf(errno, host, IoOp::kOpen);
    struct stat st;
    if (Sys().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      Sys().close(fd);
      return kAccessDenied;
    }
    fd_ = fd;
    host_path_ = host;
    return 0;
  }
  // A directory is never a file, and, like DOS, a read-only file is not
  // opened for writing even by root: both are access denied. A name that
  // may be made is looked up first, so an existing file in another case is
  // the one opened; one that must exist is tried as spelt first.
  struct stat st;
  bool exists = false;
  if (flags & O_CREAT) {
    if (int e = Resolve(dos_name, &host, LookupFor::kNew)) return e;
    exists = Sys().stat(host.c_str(), &st) == 0;
  } else {
    int e = StatExisting(dos_name, true, &host, &st);
    if (e == kInvalidDrive) return e;
    exists = e == 0;
  }
  if (exists && (S_ISDIR(st.st_mode) || (mode != OpenMode::kRead && !(st.st_mode & S_IWUSR))))
    return kAccessDenied;
  int fd = Sys().open(host.c_str(), flags, 0666);
  if (fd < 0) return ErrorOf(errno, host, IoOp::kOpen);
  if (mode == OpenMode::kCreate) NoteDirectoryEntry(host, true);
  fd_ = fd;
  host_path_ = host;
  return 0;
}

int DosFile::OpenExact(const std::string& host_path, OpenMode mode) {
  (void)Close();
  // An exact host path is taken as it is: an arrival is only read.
  const int flags = mode == OpenMode::kReadArrival ? O_RDONLY : OpenFlagsOf(mode);
  int fd = Sys().open(host_path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return kFileExists;
    return ErrorOf(errno, host_path, IoOp::kOpen);
  }
  if (flags & O_CREAT) NoteDirectoryEntry(host_path, true);
  fd_ = fd;
  host_path_ = host_path;
  return 0;
}

int DosFile::Close() {
  if (fd_ < 0) return 0;
  int rc = Sys().close(fd_);
  fd_ = -1;
  return rc == 0 ? 0 : FromErrno(errno, IoOp::kWrite);
}

int DosFile::Read(void* buf, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0) return kFileNotOpen;
  char* p = static_cast<char*>(buf);
  while (*got < n) {
    ssize_t r = Sys().read(fd_, p + *got, n - *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, IoOp::kRead);
    }
    if (r == 0) break;
    *got += size_t(r);
  }
  return 0;
}

int DosFile::Write(const void* buf, size_t n) {
  if (fd_ < 0) return kFileNotOpen;
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = Sys().write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, IoOp::kWrite);
    }
    if (w == 0) return kDiskWriteError;
    done += size_t(w);
  }
  return 0;
}

int DosFile::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0) return kFileNotOpen;
  char* p = static_cast<char*>(buf);
  while (*got < n) {
    ssize_t r = Sys().pread(fd_, p + *got, n - *got, off_t(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, IoOp::kRead);
    }
    if (r == 0) break;
    *got += size_t(r);
  }
  return 0;
}

int DosFile::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (fd_ < 0) return kFileNotOpen;
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = Sys().pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, IoOp::kWrite);
    }
    if (w == 0) return kDiskWriteError;
    done += size_t(w);
  }
  return 0;
}

int DosFile::Seek(uint64_t offset) {
  if (fd_ < 0) return kFileNotOpen;
  if (Sys().lseek(fd_, off_t(offset), SEEK_SET) < 0) return FromErrno(errno, IoOp::kRead);
  return 0;
}

int DosFile::Size(uint64_t* size) {
  *size = 0;
  if (fd_ < 0) return kFileNotOpen;
  struct stat st;
  if (Sys().fstat(fd_, &st) != 0) return FromErrno(errno, IoOp::kRead);
  *size = uint64_t(st.st_size);
  return 0;
}

int DosFile::Truncate(uint64_t size) {
  if (fd_ < 0) return kFileNotOpen;
  if (Sys().ftruncate(fd_, off_t(size)) != 0) return FromErrno(errno, IoOp::kWrite);
  return 0;
}

int DosFile::Sync() {
  if (fd_ < 0) return kFileNotOpen;
  if (Sys().fsync(fd_) != 0) return FromErrno(errno, IoOp::kWrite);
  return 0;
}

std::vector<DirEntry> FindFiles(std::string_view dos_pattern, uint8_t mask, SearchOrder order,
                                int* error) {
  std::vector<DirEntry> out;
  if (error) *error = 0;
  std::string dir_part = DirectoryOf(dos_pattern);
  std::string pattern = NameAndExtension(dos_pattern);
  std::string host_dir = ".";
  if (!dir_part.empty()) {
    HostPath hp = ResolveHostPath(dir_part);
    if (hp.error) {
      if (error) *error = hp.error;
      return out;
    }
    host_dir = hp.path;
  }
  std::string prefix = host_dir;
  if (prefix.back() != '/') prefix += '/';
  // A watched directory's listing is exact: its names need no reading.
  std::vector<std::string> all_names;
  const bool watched = WatchedNames(host_dir, &all_names);
  int watch = -1;
  bool keep = false;
  struct stat dir_st;
  if (!watched) {
    watch = StartWatching(host_dir);
    DIR* d = Sys().opendir(host_dir.c_str());
    if (!d) {
      AbandonWatch(watch);
      if (error) *error = (errno == ENOENT || errno == ENOTDIR) ? kPathNotFound : FromErrno(errno);
      return out;
    }
    // The whole reading is kept as the directory's listing for later
    // lookups, with the time the directory had before it.
    keep = Sys().stat(host_dir.c_str(), &dir_st) == 0;
    while (struct dirent* e = Sys().readdir(d)) all_names.emplace_back(e->d_name);
    Sys().closedir(d);
  }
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
  if (keep) {
    KeepListing(host_dir, int64_t(dir_st.st_mtim.tv_sec) * 1000000000 + dir_st.st_mtim.tv_nsec,
                all_names, watch);
  } else if (!watched) {
    AbandonWatch(watch);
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
  if (out.empty() && error) *error = kNoMoreFiles;
  return out;
}

int GetAttributes(std::string_view dos_name, uint8_t* attributes) {
  std::string host;
  struct stat st;
  if (int e = StatExisting(dos_name, true, &host, &st)) return e;
  std::string trimmed = host;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  *attributes = AttributesOf(NameAndExtension(trimmed), st);
  return 0;
}

int GetFileSize(std::string_view dos_name, uint64_t* size) {
  std::string host;
  struct stat st;
  if (int e = StatExisting(dos_name, true, &host, &st)) return e;
  *size = uint64_t(st.st_size);
  return 0;
}

int GetModificationTime(std::string_view dos_name, DosDateTime* local) {
  std::string host;
  struct stat st;
  if (int e = StatExisting(dos_name, true, &host, &st)) return e;
  *local = LocalDateTime(int64_t(st.st_mtim.tv_sec));
  return 0;
}

int GetFileIdentity(std::string_view dos_name, uint64_t* device, uint64_t* inode) {
  std::string host;
  struct stat st;
  if (int e = StatExisting(dos_name, true, &host, &st)) return e;
  *device = uint64_t(st.st_dev);
  *inode = uint64_t(st.st_ino);
  return 0;
}

int DeleteFile(std::string_view dos_name) {
  EntryFacts facts;
  if (int e = LookAtEntry(dos_name, &facts)) return e;
  return DeleteLookedAt(facts);
}

namespace {

// A rename of an entry expected to exist to a name that may be new: the
// target is looked up first (an existing entry in another case is the one
// replaced or refused), the source is tried as spelt first.
int RenameExisting(std::string_view from, std::string_view to, bool replace) {
  std::string host_from, host_to;
  if (int e = Resolve(to, &host_to, LookupFor::kNew)) return e;
  int rc = OnExisting(from, &host_from, [&](const std::string& path) {
    return replace ? Sys().rename(path.c_str(), host_to.c_str())
                   : Sys().rename_noreplace(path.c_str(), host_to.c_str());
  });
  if (rc > 0) return rc;
  if (rc != 0) return ErrorOf(errno, host_from, IoOp::kOther);
  NoteRenamedEntry(host_from, host_to);
  return 0;
}

}  // namespace

int RenameFile(std::string_view from, std::string_view to) {
  return RenameExisting(from, to, true);
}

int MoveByRename(std::string_view from, std::string_view to, Replace replace) {
  return RenameExisting(from, to, replace == Replace::kYes);
}

int LinkFile(std::string_view from, std::string_view to) {
  std::string host_from, host_to;
  if (int e = Resolve(from, &host_from)) return e;
  if (int e = Resolve(to, &host_to, LookupFor::kNew)) return e;
  if (Sys().link(host_from.c_str(), host_to.c_str()) != 0)
    return ErrorOf(errno, host_from, IoOp::kOther);
  NoteDirectoryEntry(host_to, true);
  return 0;
}

int TouchNow(std::string_view dos_name) {
  std::string host;
  int rc = OnExisting(dos_name, &host, [](const std::string& path) {
    return Sys().utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
  });
  if (rc > 0) return rc;
  return rc == 0 ? 0 : ErrorOf(errno, host, IoOp::kOther);
}

int MakeDirectory(std::string_view dos_name) {
  std::string host;
  if (int e = Resolve(dos_name, &host, LookupFor::kNew)) return e;
  if (Sys().mkdir(host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return kAccessDenied;  // as DOS answers
    return ErrorOf(errno, host, IoOp::kOther);
  }
  NoteDirectoryEntry(host, true);
  return 0;
}

int RemoveDirectory(std::string_view dos_name) {
  std::string host;
  if (int e = Resolve(dos_name, &host)) return e;
  if (Sys().rmdir(host.c_str()) != 0) return ErrorOf(errno, host, IoOp::kOther);
  NoteDirectoryEntry(host, false);
  return 0;
}

int ChangeDirectory(std::string_view dos_name) {
  std::string host;
  if (int e = Resolve(dos_name, &host)) return e;
  if (Sys().chdir(host.c_str()) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kPathNotFound;
    return FromErrno(errno);
  }
  return 0;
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

int CreateUniqueFile(std::string_view dos_dir, std::string_view prefix, std::string_view suffix,
                     DosFile* file, std::string* name) {
  // The directory as kept or spelt first: when it is there, every component
  // matched; only when it is not is it resolved without regard to case.
  std::string host_dir = KeptHostPath(dos_dir);
  if (host_dir.empty()) host_dir = SpeltHostPath(dos_dir);
  bool resolved = host_dir.empty();
  if (resolved) {
    if (int e = Resolve(dos_dir, &host_dir)) return e;
  }
  if (host_dir.empty() || host_dir.back() != '/') host_dir += '/';
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string leaf = NextTemporaryLeaf(host_dir, prefix, suffix);
    // Made exclusively and kept open: no file is replaced, and the file the
    // caller gets is the one made.
    int e = file->OpenExact(host_dir + leaf, OpenMode::kCreateNew);
    if (e == kFileExists) continue;
    if ((e == kFileNotFound || e == kPathNotFound) && !resolved) {
      resolved = true;
      if (int r = Resolve(dos_dir, &host_dir)) return r;
      if (host_dir.empty() || host_dir.back() != '/') host_dir += '/';
      continue;
    }
    if (e != 0) return e;
    NoteTemporaryMade(host_dir + leaf, prefix, suffix);
    *name = std::string(dos_dir) + leaf;
    return 0;
  }
  return kAccessDenied;
}

int SyncDirectory(std::string_view dos_dir) {
  std::string host;
  if (int e = Resolve(dos_dir, &host)) return e;
  int fd = Sys().open(host.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return ErrorOf(errno, host, IoOp::kOpen);
  int rc = Sys().fsync(fd);
  int e = rc == 0 ? 0 : FromErrno(errno, IoOp::kWrite);
  Sys().close(fd);
  return e;
}

int ReadWholeFile(std::string_view dos_name, std::string* contents) {
  contents->clear();
  DosFile f;
  if (int e = f.Open(dos_name, OpenMode::kRead)) return e;
  char buf[65536];
  for (;;) {
    size_t got = 0;
    if (int e = f.Read(buf, sizeof buf, &got)) return e;
    if (got == 0) break;
    contents->append(buf, got);
  }
  return f.Close();
}

namespace {

// The names in one host directory, "." and ".." left out.
int ListHostDirectory(const std::string& host_dir, std::vector<std::string>* names) {
  names->clear();
  DIR* d = Sys().opendir(host_dir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : FromErrno(errno);
  while (struct dirent* e = Sys().readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  Sys().closedir(d);
  return 0;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

int DirectoryTreeSize(std::string_view dos_dir, uint64_t* bytes) {
  *bytes = 0;
  std::string root;
  if (int e = Resolve(dos_dir, &root)) return e;
  // A stack instead of recursion: the depth of a tree that an archiver
  // wrote is not ours to choose.
  std::vector<std::string> pending = {WithSlash(root)};
  std::vector<std::string> names;
  bool first = true;
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    int e = ListHostDirectory(dir, &names);
    if (e != 0 && first) return e;
    first = false;
    for (const std::string& name : names) {
      struct stat st;
      if (Sys().lstat((dir + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        pending.push_back(dir + name + "/");
      else if (S_ISREG(st.st_mode))
        *bytes += uint64_t(st.st_size);
    }
  }
  return 0;
}

int EmptyDirectory(std::string_view dos_dir) {
  std::string root;
  if (int e = Resolve(dos_dir, &root)) return e;
  root = WithSlash(root);
  int failure = 0;
  auto note = [&failure](int e) {
    if (failure == 0) failure = e;
  };
  // Files go as they are found; directories afterwards, the deepest first
  // (the reverse of the order they were found in).
  std::vector<std::string> pending = {root};
  std::vector<std::string> directories;
  std::vector<std::string> names;
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    if (int e = ListHostDirectory(dir, &names)) {
      note(e);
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

int DosFile::ReadSome(void* buf, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0) return kFileNotOpen;
  for (;;) {
    ssize_t r = Sys().read(fd_, buf, n);
    if (r >= 0) {
      *got = size_t(r);
      return 0;
    }
    if (errno != EINTR) return FromErrno(errno, IoOp::kRead);
  }
}

int DosFile::OpenArrival(std::string_view dos_name, EntryFacts* facts) {
  (void)Close();
  *facts = EntryFacts{};
  // The open answers what a look before it would: a link fails it, and
  // the open file tells the rest, so nothing can be swapped in between.
  std::string host;
  int fd = -1;
  int rc = OnExisting(dos_name, &host, [&](const std::string& path) {
    fd = Sys().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    return fd < 0 ? -1 : 0;
  });
  if (rc > 0) return rc;
  if (rc < 0) {
    if (errno != ELOOP) return ErrorOf(errno, host, IoOp::kOpen);
    facts->host_path = host;
    facts->kind = EntryKind::kSymbolicLink;
    return kAccessDenied;
  }
  struct stat st;
  if (Sys().fstat(fd, &st) != 0) {
    int e = FromErrno(errno, IoOp::kOpen);
    Sys().close(fd);
    return e;
  }
  FillFacts(host, st, facts);
  if (!S_ISREG(st.st_mode)) {
    Sys().close(fd);
    return kAccessDenied;
  }
  fd_ = fd;
  host_path_ = host;
  return 0;
}

namespace {

int LookAt(std::string_view dos_name, bool follow_links, EntryFacts* facts) {
  *facts = EntryFacts{};
  std::string host;
  struct stat st;
  if (int e = StatExisting(dos_name, follow_links, &host, &st)) return e;
  FillFacts(host, st, facts);
  return 0;
}

}  // namespace

int LookAtEntry(std::string_view dos_name, EntryFacts* facts) {
  return LookAt(dos_name, false, facts);
}

int LookAtFollowed(std::string_view dos_name, EntryFacts* facts) {
  return LookAt(dos_name, true, facts);
}

int DeleteLookedAt(const EntryFacts& facts) {
  if (facts.kind == EntryKind::kDirectory || (facts.attributes & kAttrReadOnly))
    return kAccessDenied;
  if (Sys().unlink(facts.host_path.c_str()) != 0)
    return ErrorOf(errno, facts.host_path, IoOp::kOther);
  NoteDirectoryEntry(facts.host_path, false);
  return 0;
}

}  // namespace dos
