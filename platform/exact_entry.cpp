#include "platform/exact_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"
#include "platform/syscalls.h"

namespace dos {

int ExactEntry(const std::string& host_path, DirEntry* entry) {
  struct stat st;
  if (Sys().stat(host_path.c_str(), &st) != 0) {
    if (errno == ENOENT) return kFileNotFound;
    if (errno == ENOTDIR) return kPathNotFound;
    return FromErrno(errno);
  }
  size_t slash = host_path.find_last_of('/', host_path.size() > 1 ? host_path.size() - 2 : 0);
  entry->name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  uint8_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (!entry->name.empty() && entry->name[0] == '.') a |= kAttrHidden;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  entry->attributes = a;
  entry->size = uint64_t(st.st_size);
  entry->mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return 0;
}

int ExactRenameNoReplace(const std::string& from_host, const std::string& to_host) {
  if (Sys().rename_noreplace(from_host.c_str(), to_host.c_str()) == 0) {
    NoteRenamedEntry(from_host, to_host);
    return 0;
  }
  if (errno == EEXIST) return kFileExists;
  if (errno == ENOENT) return kFileNotFound;
  return FromErrno(errno);
}

int ExactDelete(const std::string& host_path) {
  if (Sys().unlink(host_path.c_str()) != 0) {
    if (errno == ENOENT) return kFileNotFound;
    return FromErrno(errno);
  }
  NoteDirectoryEntry(host_path, false);
  return 0;
}

int ExactMakeDirectory(const std::string& host_path) {
  if (Sys().mkdir(host_path.c_str(), 0755) == 0) {
    NoteDirectoryEntry(host_path, true);
    return 0;
  }
  int error = errno;
  DirEntry entry;
  if (error == EEXIST && ExactEntry(host_path, &entry) == 0 && (entry.attributes & kAttrDirectory))
    return 0;
  return FromErrno(error);
}

int ExactWritableDirectory(const std::string& host_path) {
  DirEntry entry;
  if (ExactEntry(host_path, &entry) != 0 || !(entry.attributes & kAttrDirectory))
    return kPathNotFound;
  if (Sys().access(host_path.c_str(), W_OK | X_OK) != 0) return kAccessDenied;
  return 0;
}

}  // namespace dos
