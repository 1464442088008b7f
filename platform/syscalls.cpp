#include "platform/syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int RealOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
}
int RealStat(const char* path, struct stat* st) { return ::stat(path, st); }
int RealLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int RealFstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int RealRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

const SysCalls kReal = {
    RealOpen,   ::close,  ::read,  ::write,   ::pread,     ::pwrite, ::lseek,
    RealFstat,  RealStat, RealLstat, ::unlink, ::rename, RealRenameNoReplace, ::utimensat, ::mkdir,  ::rmdir,
    ::chdir,    ::getcwd, ::ftruncate, ::fsync, ::opendir, ::readdir, ::closedir, ::flock,
    ::link,     ::access,
};

SysCalls g_sys = kReal;

}  // namespace

SysCalls& Sys() { return g_sys; }
const SysCalls& RealSysCalls() { return kReal; }
