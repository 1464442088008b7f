// One run at a time per data directory: a cron job and a mailer event that
// start ferro together would otherwise write the same netmail numbers and
// the same listings. The lock is an flock on a file in the data directory,
// so the kernel drops it when a run ends in any way: a lock left by a
// killed run never blocks.
#pragma once

#include <functional>
#include <string>

#include "platform/result.h"

namespace dos {

constexpr const char* kRunLockFileName = "FERRO.LCK";

// Exit code of a run that found another one going and was told not to
// wait (EX_TEMPFAIL; no DOS error number is 75).
constexpr int kLockBusyExitCode = 75;

enum class LockWait { kWait, kNoWait };

// Held for as long as the object lives.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  friend Result<RunLock> TakeRunLock(const std::string&, LockWait, const std::function<void()>&);
  explicit RunLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Takes the lock of the directory (DOS or host form; "" is the current
// one). When another run holds it: with kWait, `on_wait` is called once and
// the call waits; with kNoWait, the failure's exit code is kLockBusyExitCode. A
// lock file that cannot be made is a failure with its DOS error.
Result<RunLock> TakeRunLock(const std::string& directory, LockWait wait,
                            const std::function<void()>& on_wait);

// Whether a run holds the lock of the directory now. Only looks: the lock
// file is not made when missing, and nothing waits.
bool RunIsGoing(const std::string& directory);

}  // namespace dos
