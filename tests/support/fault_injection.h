// Fault injection through the platform's system-call table.
//
// A test runs a body (usually RunFerro on a node) in a forked child with a
// plan in force: every call through Sys() is counted, and call n either
// fails with an errno or kills the child with SIGKILL before it is made.
// The parent waits with a timeout, so a hang is a result, not a stuck test.
// Nothing in the product knows about this: only the table is swapped, in
// the child.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The entries of SysCalls, in table order.
enum class SysCall : uint8_t {
  kOpen,
  kClose,
  kRead,
  kWrite,
  kPread,
  kPwrite,
  kLseek,
  kFstat,
  kStat,
  kLstat,
  kUnlink,
  kRename,
  kRenameNoReplace,
  kUtimensat,
  kMkdir,
  kRmdir,
  kChdir,
  kGetcwd,
  kFtruncate,
  kFsync,
  kOpendir,
  kReaddir,
  kClosedir,
  kLink,
  kStatfs,
  kWatchInit,
  kWatchAdd,
  kWatchRemove,
  kCount
};

const char* SysCallName(SysCall call);

// True for the calls a full disk can fail: creating, writing, renaming.
bool CanFailWithNoSpace(SysCall call);

enum class FaultAction {
  kNone,  // count only
  kFail,  // the call at `at_call` fails with `error`
  kKill,  // SIGKILL just before the call at `at_call`
};

struct FaultPlan {
  FaultPlan() = default;
  FaultPlan(FaultAction a, uint64_t n, int e = 0, bool keep_failing = false, std::string part = {})
      : action(a), at_call(n), error(e), persistent(keep_failing), path_part(std::move(part)) {}

  FaultAction action = FaultAction::kNone;
  uint64_t at_call = 0;  // from 1
  int error = 0;         // EIO, ENOSPC ...
  // With kFail: every later call that CanFailWithNoSpace fails too, the way
  // a disk stays full once it is full.
  bool persistent = false;
  // When set, only calls that name a path holding this text count and can
  // fail ("LOST1.TXT": one bad file); with `persistent`, every later call
  // naming it fails too, whatever its kind.
  std::string path_part;
};

struct ChildOutcome {
  bool timed_out = false;
  bool killed = false;  // ended by a signal
  int signal = 0;
  int exit_code = -1;          // when it exited
  uint64_t calls = 0;          // calls counted in the child
  bool fault_hit = false;      // the planned call was reached
  std::vector<SysCall> kinds;  // kind of each call, when recorded
  std::string output;          // standard output and error of the child
};

// Runs `body` in a forked child with the plan in force, standard output and
// error captured, working directory `directory`. The child's exit code is
// what body answers (or what _Exit gives). With `record_kinds`, the kind
// of every call is kept (up to a limit) for choosing fault points later.
ChildOutcome RunWithFaults(const std::string& directory, const FaultPlan& plan,
                           const std::function<int()>& body, int timeout_seconds = 60,
                           bool record_kinds = false);

// A short text for failure messages: "call 17 (write) EIO".
std::string DescribeFault(const FaultPlan& plan, const ChildOutcome& outcome);
