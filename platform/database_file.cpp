#include "platform/database_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/exact_entry.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {
namespace {

// The unix VFS calls these instead of the C library's; each looks up the
// table when called, so a test's swap takes effect at once. fsync and
// fdatasync are called by SQLite directly and cannot be routed.
int SysOpen(const char* path, int flags, int mode) { return Sys().open(path, flags, mode_t(mode)); }
int SysClose(int fd) { return Sys().close(fd); }
ssize_t SysRead(int fd, void* buf, size_t n) { return Sys().read(fd, buf, n); }
ssize_t SysWrite(int fd, const void* buf, size_t n) { return Sys().write(fd, buf, n); }
ssize_t SysPread(int fd, void* buf, size_t n, off_t off) { return Sys().pread(fd, buf, n, off); }
ssize_t SysPwrite(int fd, const void* buf, size_t n, off_t off) {
  return Sys().pwrite(fd, buf, n, off);
}
int SysStat(const char* path, struct stat* st) { return Sys().stat(path, st); }
int SysFstat(int fd, struct stat* st) { return Sys().fstat(fd, st); }
int SysLstat(const char* path, struct stat* st) { return Sys().lstat(path, st); }
int SysFtruncate(int fd, off_t len) { return Sys().ftruncate(fd, len); }
int SysUnlink(const char* path) { return Sys().unlink(path); }
int SysMkdir(const char* path, mode_t mode) { return Sys().mkdir(path, mode); }
int SysRmdir(const char* path) { return Sys().rmdir(path); }
char* SysGetcwd(char* buf, size_t size) { return Sys().getcwd(buf, size); }

void RouteThroughSysCalls() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr) return;
  struct Entry {
    const char* name;
    sqlite3_syscall_ptr call;
  } entries[] = {
      {"open", sqlite3_syscall_ptr(&SysOpen)},
      {"close", sqlite3_syscall_ptr(&SysClose)},
      {"read", sqlite3_syscall_ptr(&SysRead)},
      {"write", sqlite3_syscall_ptr(&SysWrite)},
      {"pread", sqlite3_syscall_ptr(&SysPread)},
      {"pwrite", sqlite3_syscall_ptr(&SysPwrite)},
      {"pread64", sqlite3_syscall_ptr(&SysPread)},
      {"pwrite64", sqlite3_syscall_ptr(&SysPwrite)},
      {"stat", sqlite3_syscall_ptr(&SysStat)},
      {"fstat", sqlite3_syscall_ptr(&SysFstat)},
      {"lstat", sqlite3_syscall_ptr(&SysLstat)},
      {"ftruncate", sqlite3_syscall_ptr(&SysFtruncate)},
      {"unlink", sqlite3_syscall_ptr(&SysUnlink)},
      {"mkdir", sqlite3_syscall_ptr(&SysMkdir)},
      {"rmdir", sqlite3_syscall_ptr(&SysRmdir)},
      {"getcwd", sqlite3_syscall_ptr(&SysGetcwd)},
  };
  // A name this SQLite does not have (pread64 where it uses pread) is
  // refused with SQLITE_NOTFOUND and needs nothing.
  for (const Entry& e : entries) (void)vfs->xSetSystemCall(vfs, e.name, e.call);
}

Failure DatabaseFailure(DosError code, const std::string& path, const std::string& why) {
  return Fail(code, path + ": " + why);
}

// A failed host call's failure (its DOS error), in the database's words.
Failure DatabaseFailure(Failure cause, const std::string& path, const std::string& why) {
  return Reworded(std::move(cause), path + ": " + why);
}

sqlite3* OpenFile(const std::string& path, int flags, std::string* why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) return db;
  *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  return nullptr;
}

// The new database is built without a rollback journal, so that a run
// killed while building it leaves only the temporary file, which the next
// start clears; it is synced before it takes the name.
Status Create(const std::string& path, const char* schema) {
  const size_t slash = path.rfind('/');
  const std::string temp = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "~ferro" +
                           std::to_string(::getpid() % 100000) + "_0.tmp";
  (void)ExactDelete(temp);  // our own, from a killed run of the same number
  std::string why;
  sqlite3* db = OpenFile(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &why);
  if (db == nullptr) return DatabaseFailure(kAccessDenied, path, "cannot be made: " + why);
  std::string sql = std::string("PRAGMA journal_mode=OFF;") + schema;
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_IOERR;
    why = "it cannot be closed";
  }
  std::optional<Failure> failed;  // the sync's or the rename's
  if (rc == SQLITE_OK) {
    int fd = Sys().open(temp.c_str(), O_RDWR, 0);
    if (fd < 0 || Sys().fsync(fd) != 0) failed = HostFailure(IoOp::kOther, temp, errno);
    if (fd >= 0) (void)Sys().close(fd);
    if (!failed) {
      Status renamed = ExactRenameNoReplace(temp, path);
      // Another run's, made meanwhile: it is taken.
      if (!renamed && renamed.dos_error() != kFileExists) failed = renamed.error();
    }
    if (failed) why = IoFailureText(failed->dos_error);
  }
  (void)ExactDelete(temp);  // gone already once renamed
  if (failed) return DatabaseFailure(std::move(*failed), path, "cannot be made: " + why);
  if (rc != SQLITE_OK) return DatabaseFailure(kAccessDenied, path, "cannot be made: " + why);
  return {};
}

}  // namespace

Result<sqlite3*> OpenDatabase(std::string_view dos_name, const char* schema) {
  HostPath hp = ResolveHostPath(dos_name);
  if (hp.error != kOk) return DatabaseFailure(hp.error, std::string(dos_name), "no such drive");
  const std::string& path = hp.path;
  struct stat st;
  if (Sys().stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return DatabaseFailure(kAccessDenied, path, "is a directory");
    if (!S_ISREG(st.st_mode)) return DatabaseFailure(kAccessDenied, path, "is not a regular file");
    if (st.st_size == 0)
      return DatabaseFailure(kAccessDenied, path,
                             "empty: its contents are lost; it is kept as it is, and a new one "
                             "is made only once it is deleted");
  } else if (errno != ENOENT) {
    return DatabaseFailure(HostFailure(IoOp::kOther, path, errno), path, "cannot be looked at");
  } else {
    RouteThroughSysCalls();
    TRY(Create(path, schema));
  }
  RouteThroughSysCalls();
  std::string why;
  sqlite3* db = OpenFile(path, SQLITE_OPEN_READWRITE, &why);
  if (db == nullptr) return DatabaseFailure(kAccessDenied, path, "cannot be opened: " + why);
  // SQLite falls back to reading only when it may not write; a history we
  // cannot add to would let every duplicate through again.
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close(db);
    return DatabaseFailure(kAccessDenied, path, "cannot be written");
  }
  return db;
}

Result<sqlite3*> OpenDatabaseForReading(std::string_view dos_name) {
  HostPath hp = ResolveHostPath(dos_name);
  if (hp.error != kOk) return DatabaseFailure(hp.error, std::string(dos_name), "no such drive");
  const std::string& path = hp.path;
  struct stat st;
  if (Sys().stat(path.c_str(), &st) != 0)
    return DatabaseFailure(HostFailure(IoOp::kOther, path, errno), path, "cannot be looked at");
  if (!S_ISREG(st.st_mode)) return DatabaseFailure(kAccessDenied, path, "is not a regular file");
  RouteThroughSysCalls();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return DatabaseFailure(kAccessDenied, path, "cannot be opened: " + why);
  }
  return db;
}

}  // namespace dos
