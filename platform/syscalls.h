// The system calls of the platform layer, as one swappable table.
//
// Everything in platform/ that touches the host's files calls through
// `Sys()`; a test swaps single entries to make, say, the seventh write fail
// with ENOSPC. Entries keep the POSIX signatures and errno conventions.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct SysCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  ssize_t (*pread)(int fd, void* buf, size_t n, off_t off);
  ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t off);
  off_t (*lseek)(int fd, off_t off, int whence);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);
  // rename that fails with EEXIST instead of replacing the target.
  int (*rename_noreplace)(const char* from, const char* to);
  int (*utimensat)(int dirfd, const char* path, const struct timespec times[2], int flags);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*chdir)(const char* path);
  char* (*getcwd)(char* buf, size_t size);
  int (*ftruncate)(int fd, off_t len);
  int (*fsync)(int fd);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*flock)(int fd, int operation);
  // A second name for an existing file; fails with EEXIST when the new name
  // is taken and EXDEV across file systems.
  int (*link)(const char* from, const char* to);
  // Whether the caller may do `mode` (R_OK, W_OK...) with the path.
  int (*access)(const char* path, int mode);
  // What file system a path lies on (sys/statfs.h).
  int (*statfs)(const char* path, struct statfs* buf);
  // Change events for directories (sys/inotify.h).
  int (*inotify_init1)(int flags);
  int (*inotify_add_watch)(int fd, const char* path, uint32_t mask);
  int (*inotify_rm_watch)(int fd, int watch);
};

// The table in force. Starts with the real calls.
SysCalls& Sys();

// The real calls, for restoring entries after a test.
const SysCalls& RealSysCalls();
