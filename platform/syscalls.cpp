#include "platform/syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

int RealOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
}
int RealStat(const char* path, struct stat* st) { return ::stat(path, st); }
int RealLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int RealFstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int RealStatfs(const char* path, struct statfs* buf) { return ::statfs(path, buf); }
int RealInotifyInit1(int flags) { return ::inotify_init1(flags); }
int RealInotifyAddWatch(int fd, const char* path, uint32_t mask) {
  return ::inotify_add_watch(fd, path, mask);
}
int RealInotifyRmWatch(int fd, int watch) { return ::inotify_rm_watch(fd, watch); }
int RealRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

const SysCalls kReal = {
    RealOpen,
    ::close,
    ::read,
    ::write,
    ::pread,
    ::pwrite,
    ::lseek,
    RealFstat,
    RealStat,
    RealLstat,
    ::unlink,
    ::rename,
    RealRenameNoReplace,
    ::utimensat,
    ::mkdir,
    ::rmdir,
    ::chdir,
    ::getcwd,
    ::ftruncate,
    ::fsync,
    ::opendir,
    ::readdir,
    ::closedir,
    ::flock,
    ::link,
    ::access,
    RealStatfs,
    RealInotifyInit1,
    RealInotifyAddWatch,
    RealInotifyRmWatch,
};

SysCalls g_sys = kReal;

}  // namespace

SysCalls& Sys() { return g_sys; }
const SysCalls& RealSysCalls() { return kReal; }
