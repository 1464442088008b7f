#include "tests/support/fault_injection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/syscalls.h"

namespace {

constexpr size_t kMaxKinds = 1 << 20;

// Lives in memory shared with the parent, so the count survives a child
// that is killed or ends through _Exit.
struct SharedCounters {
  uint64_t calls;
  uint8_t fault_hit;
  uint8_t record;
  uint8_t kinds[kMaxKinds];
};

SharedCounters* g_shared = nullptr;
FaultPlan g_plan;
bool g_failing = false;  // a persistent fault has begun

uint64_t g_path_calls = 0;  // calls naming the plan's path_part

// Counts one call and answers true when it is to fail (errno set). `path`
// and `path2` are the names the call takes, if any.
bool Intercept(SysCall call, const char* path = nullptr, const char* path2 = nullptr) {
  uint64_t n = ++g_shared->calls;
  if (g_shared->record && n <= kMaxKinds) g_shared->kinds[n - 1] = uint8_t(call);
  if (g_plan.action == FaultAction::kNone) return false;
  if (!g_plan.path_part.empty()) {
    const char* part = g_plan.path_part.c_str();
    bool names = (path && std::strstr(path, part)) || (path2 && std::strstr(path2, part));
    if (!names) return false;
    n = ++g_path_calls;
    if (g_failing || n == g_plan.at_call) {
      g_shared->fault_hit = 1;
      if (g_plan.action == FaultAction::kKill) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
      }
      if (g_plan.persistent) g_failing = true;
      errno = g_plan.error;
      return true;
    }
    return false;
  }
  if (n == g_plan.at_call) {
    g_shared->fault_hit = 1;
    if (g_plan.action == FaultAction::kKill) {
      ::kill(::getpid(), SIGKILL);
      for (;;) ::pause();
    }
    if (g_plan.persistent) g_failing = true;
    errno = g_plan.error;
    return true;
  }
  if (g_failing && CanFailWithNoSpace(call)) {
    errno = g_plan.error;
    return true;
  }
  return false;
}

const SysCalls& R() { return RealSysCalls(); }

int FOpen(const char* p, int f, mode_t m) {
  return Intercept(SysCall::kOpen, p) ? -1 : R().open(p, f, m);
}
int FClose(int fd) {
  // A failed close still releases the descriptor, as on Linux.
  if (Intercept(SysCall::kClose)) {
    int e = errno;
    R().close(fd);
    errno = e;
    return -1;
  }
  return R().close(fd);
}
ssize_t FRead(int fd, void* b, size_t n) {
  return Intercept(SysCall::kRead) ? -1 : R().read(fd, b, n);
}
ssize_t FWrite(int fd, const void* b, size_t n) {
  return Intercept(SysCall::kWrite) ? -1 : R().write(fd, b, n);
}
ssize_t FPread(int fd, void* b, size_t n, off_t o) {
  return Intercept(SysCall::kPread) ? -1 : R().pread(fd, b, n, o);
}
ssize_t FPwrite(int fd, const void* b, size_t n, off_t o) {
  return Intercept(SysCall::kPwrite) ? -1 : R().pwrite(fd, b, n, o);
}
off_t FLseek(int fd, off_t o, int w) {
  return Intercept(SysCall::kLseek) ? -1 : R().lseek(fd, o, w);
}
int FFstat(int fd, struct stat* st) { return Intercept(SysCall::kFstat) ? -1 : R().fstat(fd, st); }
int FStat(const char* p, struct stat* st) {
  return Intercept(SysCall::kStat, p) ? -1 : R().stat(p, st);
}
int FLstat(const char* p, struct stat* st) {
  return Intercept(SysCall::kLstat, p) ? -1 : R().lstat(p, st);
}
int FUnlink(const char* p) { return Intercept(SysCall::kUnlink, p) ? -1 : R().unlink(p); }
int FRename(const char* a, const char* b) {
  return Intercept(SysCall::kRename, a, b) ? -1 : R().rename(a, b);
}
int FRenameNoReplace(const char* a, const char* b) {
  return Intercept(SysCall::kRenameNoReplace, a, b) ? -1 : R().rename_noreplace(a, b);
}
int FUtimensat(int d, const char* p, const struct timespec t[2], int f) {
  return Intercept(SysCall::kUtimensat, p) ? -1 : R().utimensat(d, p, t, f);
}
int FMkdir(const char* p, mode_t m) { return Intercept(SysCall::kMkdir, p) ? -1 : R().mkdir(p, m); }
int FRmdir(const char* p) { return Intercept(SysCall::kRmdir, p) ? -1 : R().rmdir(p); }
int FChdir(const char* p) { return Intercept(SysCall::kChdir, p) ? -1 : R().chdir(p); }
char* FGetcwd(char* b, size_t n) {
  return Intercept(SysCall::kGetcwd) ? nullptr : R().getcwd(b, n);
}
int FFtruncate(int fd, off_t n) {
  return Intercept(SysCall::kFtruncate) ? -1 : R().ftruncate(fd, n);
}
int FFsync(int fd) { return Intercept(SysCall::kFsync) ? -1 : R().fsync(fd); }
DIR* FOpendir(const char* p) { return Intercept(SysCall::kOpendir, p) ? nullptr : R().opendir(p); }
struct dirent* FReaddir(DIR* d) {
  return Intercept(SysCall::kReaddir) ? nullptr : R().readdir(d);
}
int FClosedir(DIR* d) {
  if (Intercept(SysCall::kClosedir)) {
    int e = errno;
    R().closedir(d);
    errno = e;
    return -1;
  }
  return R().closedir(d);
}
int FLink(const char* a, const char* b) {
  return Intercept(SysCall::kLink, a, b) ? -1 : R().link(a, b);
}
int FStatfs(const char* p, struct statfs* b) {
  return Intercept(SysCall::kStatfs, p) ? -1 : R().statfs(p, b);
}
int FWatchInit(int f) { return Intercept(SysCall::kWatchInit) ? -1 : R().inotify_init1(f); }
int FWatchAdd(int fd, const char* p, uint32_t m) {
  return Intercept(SysCall::kWatchAdd, p) ? -1 : R().inotify_add_watch(fd, p, m);
}
int FWatchRemove(int fd, int w) {
  return Intercept(SysCall::kWatchRemove) ? -1 : R().inotify_rm_watch(fd, w);
}

void InstallCountingTable() {
  SysCalls& s = Sys();
  s.open = FOpen;
  s.close = FClose;
  s.read = FRead;
  s.write = FWrite;
  s.pread = FPread;
  s.pwrite = FPwrite;
  s.lseek = FLseek;
  s.fstat = FFstat;
  s.stat = FStat;
  s.lstat = FLstat;
  s.unlink = FUnlink;
  s.rename = FRename;
  s.rename_noreplace = FRenameNoReplace;
  s.utimensat = FUtimensat;
  s.mkdir = FMkdir;
  s.rmdir = FRmdir;
  s.chdir = FChdir;
  s.getcwd = FGetcwd;
  s.ftruncate = FFtruncate;
  s.fsync = FFsync;
  s.opendir = FOpendir;
  s.readdir = FReaddir;
  s.closedir = FClosedir;
  s.link = FLink;
  s.statfs = FStatfs;
  s.inotify_init1 = FWatchInit;
  s.inotify_add_watch = FWatchAdd;
  s.inotify_rm_watch = FWatchRemove;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

const char* ErrnoName(int e) {
  switch (e) {
    case EIO:
      return "EIO";
    case ENOSPC:
      return "ENOSPC";
    case EACCES:
      return "EACCES";
    case EMFILE:
      return "EMFILE";
    default:
      return "errno";
  }
}

}  // namespace

const char* SysCallName(SysCall call) {
  static const char* const kNames[] = {"open",
                                       "close",
                                       "read",
                                       "write",
                                       "pread",
                                       "pwrite",
                                       "lseek",
                                       "fstat",
                                       "stat",
                                       "lstat",
                                       "unlink",
                                       "rename",
                                       "rename_noreplace",
                                       "utimensat",
                                       "mkdir",
                                       "rmdir",
                                       "chdir",
                                       "getcwd",
                                       "ftruncate",
                                       "fsync",
                                       "opendir",
                                       "readdir",
                                       "closedir",
                                       "link",
                                       "statfs",
                                       "inotify_init1",
                                       "inotify_add_watch",
                                       "inotify_rm_watch"};
  size_t i = size_t(call);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

bool CanFailWithNoSpace(SysCall call) {
  switch (call) {
    case SysCall::kOpen:
    case SysCall::kClose:
    case SysCall::kWrite:
    case SysCall::kPwrite:
    case SysCall::kRename:
    case SysCall::kRenameNoReplace:
    case SysCall::kMkdir:
    case SysCall::kFtruncate:
    case SysCall::kFsync:
    case SysCall::kLink:
      return true;
    default:
      return false;
  }
}

ChildOutcome RunWithFaults(const std::string& directory, const FaultPlan& plan,
                           const std::function<int()>& body, int timeout_seconds,
                           bool record_kinds) {
  ChildOutcome outcome;
  void* mem = ::mmap(nullptr, sizeof(SharedCounters), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) std::abort();
  auto* shared = static_cast<SharedCounters*>(mem);
  shared->calls = 0;
  shared->fault_hit = 0;
  shared->record = record_kinds ? 1 : 0;

  int out_pipe[2];
  if (::pipe(out_pipe) != 0) std::abort();
  pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::close(out_pipe[0]);
    ::dup2(out_pipe[1], 1);
    ::dup2(out_pipe[1], 2);
    ::close(out_pipe[1]);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    g_shared = shared;
    g_plan = plan;
    g_failing = false;
    g_path_calls = 0;
    InstallCountingTable();
    int rc = body();
    ::_exit(rc & 0xFF);
  }
  ::close(out_pipe[1]);
  // Read the output while waiting, so a chatty child never blocks on a
  // full pipe; the pipe closes when the child ends.
  int flags = ::fcntl(out_pipe[0], F_GETFL);
  ::fcntl(out_pipe[0], F_SETFL, flags | O_NONBLOCK);
  double deadline = Now() + timeout_seconds;
  int status = 0;
  bool reaped = false;
  for (;;) {
    struct pollfd p = {out_pipe[0], POLLIN, 0};
    ::poll(&p, 1, 20);
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
      if (n > 0) {
        if (outcome.output.size() < (1u << 20)) outcome.output.append(buf, size_t(n));
        continue;
      }
      break;
    }
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      reaped = true;
      break;
    }
    if (Now() > deadline) {
      outcome.timed_out = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      reaped = true;
      break;
    }
  }
  ::fcntl(out_pipe[0], F_SETFL, flags);
  (void)reaped;
  // Whatever is left after the child ended (children of the child that
  // still hold the pipe are not waited for).
  ::fcntl(out_pipe[0], F_SETFL, flags | O_NONBLOCK);
  outcome.output += ReadAll(out_pipe[0]);
  ::close(out_pipe[0]);

  if (WIFSIGNALED(status)) {
    outcome.killed = true;
    outcome.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  }
  outcome.calls = shared->calls;
  outcome.fault_hit = shared->fault_hit != 0;
  if (record_kinds) {
    uint64_t n = shared->calls < kMaxKinds ? shared->calls : kMaxKinds;
    outcome.kinds.reserve(n);
    for (uint64_t i = 0; i < n; ++i) outcome.kinds.push_back(SysCall(shared->kinds[i]));
  }
  ::munmap(mem, sizeof(SharedCounters));
  return outcome;
}

std::string DescribeFault(const FaultPlan& plan, const ChildOutcome& outcome) {
  std::string text;
  switch (plan.action) {
    case FaultAction::kNone:
      text = "no fault";
      break;
    case FaultAction::kFail:
      text = "call " + std::to_string(plan.at_call) + " fails with " + ErrnoName(plan.error) +
             (plan.persistent ? " (and every later write)" : "");
      break;
    case FaultAction::kKill:
      text = "killed before call " + std::to_string(plan.at_call);
      break;
  }
  if (plan.at_call >= 1 && plan.at_call <= outcome.kinds.size())
    text += std::string(" (") + SysCallName(outcome.kinds[plan.at_call - 1]) + ")";
  return text;
}
