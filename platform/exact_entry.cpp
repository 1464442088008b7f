#include "platform/exact_entry.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"
#include "platform/syscalls.h"

namespace dos {

namespace {

// A missing entry is 2 and a missing directory on the way 3, whatever the
// errno table would make of them.
Failure ExactFailure(const std::string& host_path, int err) {
  if (err == ENOENT) return DosFailure(kFileNotFound, host_path);
  if (err == ENOTDIR) return DosFailure(kPathNotFound, host_path);
  return HostFailure(IoOp::kOther, host_path, err);
}

}  // namespace

Result<DirEntry> ExactEntry(const std::string& host_path) {
  struct stat st;
  if (Sys().stat(host_path.c_str(), &st) != 0) return ExactFailure(host_path, errno);
  DirEntry entry;
  size_t slash = host_path.find_last_of('/', host_path.size() > 1 ? host_path.size() - 2 : 0);
  entry.name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  uint8_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (!entry.name.empty() && entry.name[0] == '.') a |= kAttrHidden;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  entry.attributes = a;
  entry.size = uint64_t(st.st_size);
  entry.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return entry;
}

Status ExactRenameNoReplace(const std::string& from_host, const std::string& to_host) {
  if (Sys().rename_noreplace(from_host.c_str(), to_host.c_str()) == 0) {
    NoteRenamedEntry(from_host, to_host);
    return {};
  }
  if (errno == EEXIST) return DosFailure(kFileExists, to_host);
  if (errno == ENOENT) return DosFailure(kFileNotFound, from_host);
  return HostFailure(IoOp::kOther, from_host, errno);
}

Status ExactDelete(const std::string& host_path) {
  if (Sys().unlink(host_path.c_str()) != 0) {
    if (errno == ENOENT) return DosFailure(kFileNotFound, host_path);
    return HostFailure(IoOp::kOther, host_path, errno);
  }
  NoteDirectoryEntry(host_path, false);
  return {};
}

Status ExactMakeDirectory(const std::string& host_path) {
  if (Sys().mkdir(host_path.c_str(), 0755) == 0) {
    NoteDirectoryEntry(host_path, true);
    return {};
  }
  int error = errno;
  if (error == EEXIST) {
    Result<DirEntry> entry = ExactEntry(host_path);
    if (entry && (entry->attributes & kAttrDirectory)) return {};
  }
  return HostFailure(IoOp::kOther, host_path, error);
}

Status ExactWritableDirectory(const std::string& host_path) {
  Result<DirEntry> entry = ExactEntry(host_path);
  if (!entry || !(entry->attributes & kAttrDirectory)) return DosFailure(kPathNotFound, host_path);
  if (Sys().access(host_path.c_str(), W_OK | X_OK) != 0)
    return DosFailure(kAccessDenied, host_path);
  return {};
}

Status ExactDirectoryNames(const std::string& host_dir, std::vector<std::string>* names) {
  names->clear();
  DIR* d = Sys().opendir(host_dir.c_str());
  if (!d) {
    if (errno == ENOENT || errno == ENOTDIR) return DosFailure(kPathNotFound, host_dir);
    return HostFailure(IoOp::kOther, host_dir, errno);
  }
  while (struct dirent* e = Sys().readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  Sys().closedir(d);
  return {};
}

}  // namespace dos
