#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {

RunLock::~RunLock() { Release(); }

RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void RunLock::Release() {
  if (fd_ < 0) return;
  Sys().close(fd_);  // closing the file drops the lock
  fd_ = -1;
}

Result<RunLock> TakeRunLock(const std::string& directory, LockWait wait,
                            const std::function<void()>& on_wait) {
  std::string name = directory;
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += "\\";
  HostPath host = ResolveHostPath(name + kRunLockFileName);
  if (host.error != kOk)
    return Fail(host.error,
                "cannot reach " + name + kRunLockFileName + ": " + SystemWording(host.error));
  // Opened with close-on-exec, so no archiver started by the run keeps the
  // lock after the run itself has gone.
  int fd = Sys().open(host.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Failure f = HostFailure(IoOp::kOpen, host.path, errno);
    return Reworded(f, "cannot open the lock file " + f.text);
  }
  RunLock lock(fd);
  if (Sys().flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno != EWOULDBLOCK) {
    Failure f = HostFailure(IoOp::kOther, host.path, errno);
    return Reworded(f, "cannot lock " + f.text);
  }
  if (wait == LockWait::kNoWait)
    return ExitWith(kLockBusyExitCode, "another ferro run holds " + host.path);
  if (on_wait) on_wait();
  // The sysop sees why the run waits.
  FlushConsoleOutput();
  while (Sys().flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      Failure f = HostFailure(IoOp::kOther, host.path, errno);
      return Reworded(f, "cannot lock " + f.text);
    }
  }
  return lock;
}

bool RunIsGoing(const std::string& directory) {
  std::string name = directory;
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += "\\";
  HostPath host = ResolveHostPath(name + kRunLockFileName);
  if (host.error != kOk) return false;
  int fd = Sys().open(host.path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;  // no lock file: no run has been here
  // A lock of our own on a description of its own: it conflicts with a
  // run's, also with one this process holds.
  bool going = Sys().flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  Sys().close(fd);
  return going;
}

}  // namespace dos
