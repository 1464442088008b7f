#include "platform/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exec_args.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"
#include "platform/program_groups.h"
#include "platform/redirections.h"
#include "platform/syscalls.h"

extern char** environ;

namespace dos {

namespace {

ExecNoticeHook g_notice;
CommandProcessorState g_processor;
bool g_processor_known = false;

struct Found {
  int kind = 0;          // 0 = not found
  std::string dos_name;  // directory as given + the name as spelt on disk
  std::string host_path;
};

bool IsBatchExtension(std::string_view ext) { return EqualNoCase(ext, ".BAT"); }

// One candidate name in one directory ("" = current directory).
bool TryCandidate(const std::string& dir, const std::string& file, Found* found) {
  HostPath hp = ResolveHostPath(dir + file);
  if (hp.error != kOk) return false;
  struct stat st;
  if (Sys().stat(hp.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string spelt = NameAndExtension(hp.path);
  bool batch = IsBatchExtension(SplitName(spelt).extension);
  bool usable = batch ? (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0
                      : (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  if (!usable) return false;
  found->kind = batch ? kBatchFile : kProgram;
  found->dos_name = dir + spelt;
  found->host_path = hp.path;
  return true;
}

// The name as given, then, without an extension, with .COM, .EXE and .BAT.
bool TryDirectory(const std::string& dir, const std::string& file, bool has_extension,
                  Found* found) {
  if (TryCandidate(dir, file, found)) return true;
  if (has_extension) return false;
  for (const char* ext : {".COM", ".EXE", ".BAT"})
    if (TryCandidate(dir, file + ext, found)) return true;
  return false;
}

// PATH entries split at ";" and at ":" that is not a drive colon.
std::vector<std::string> PathEntries(const std::string& path) {
  std::vector<std::string> out;
  std::string entry;
  auto flush = [&] {
    if (!entry.empty()) out.push_back(entry);
    entry.clear();
  };
  // Either separator ends an entry; a colon after a drive letter is the
  // drive's.
  for (char c : path) {
    const bool drive_colon = c == ':' && entry.size() == 1 && HasDrive(entry + ":");
    if (c == ';' || (c == ':' && !drive_colon))
      flush();
    else
      entry += c;
  }
  flush();
  return out;
}

std::string WithSeparator(const std::string& dir) {
  if (IsSeparator(dir.back())) return dir;
  // A host directory gets the host's separator, a DOS one a backslash.
  bool host = dir[0] == '/' && dir.find('\\') == std::string::npos;
  return dir + (host ? "/" : "\\");
}

// Why a name was not resolved, with the number RunProgram gives for it.
enum class Unresolved : uint16_t {
  kNotFound = kRunNotFound,
  kNoCurrentDirectory = kRunNotFound + 1,
  kNoDirectory = kRunNotFound + 2,
  kNoFileName = kRunNotFound + 3,
  kInvalidDrive = kRunNotFound + 4,
  kHardwareError = kRunNotFound + 6,
  kNoProcessor = kRunNoProcessor,
};

Failure Why(Unresolved why) {
  const char* text = "";
  switch (why) {
    case Unresolved::kNotFound:
      text = "not found";
      break;
    case Unresolved::kNoCurrentDirectory:
      text = "the current directory cannot be read";
      break;
    case Unresolved::kNoDirectory:
      text = "its directory does not exist";
      break;
    case Unresolved::kNoFileName:
      text = "a wildcard or no file name";
      break;
    case Unresolved::kInvalidDrive:
      text = "its drive is not mapped";
      break;
    case Unresolved::kHardwareError:
      text = "a hardware error in the search";
      break;
    case Unresolved::kNoProcessor:
      text = "no command processor is known";
      break;
  }
  return ProgramFailed(ProgramRun::NotStarted(uint16_t(why)), text);
}

Result<ProgramKind> KindOf(const Found& found) { return ProgramKind(found.kind); }

Result<ProgramKind> Resolve(const std::string& name, Found* found) {
  NameParts p = SplitName(name);
  std::string file = p.name + p.extension;
  if (file.empty() || HasWildcards(file)) return Why(Unresolved::kNoFileName);
  bool has_extension = !p.extension.empty();
  std::string dir = p.drive + p.directory;
  if (!dir.empty()) {
    HostPath hp = ResolveHostPath(dir);
    if (hp.error != kOk)
      return Why(hp.error == kInvalidDrive ? Unresolved::kInvalidDrive : Unresolved::kNoDirectory);
    struct stat st;
    if (Sys().stat(hp.path.c_str(), &st) != 0)
      return Why(errno == EIO ? Unresolved::kHardwareError : Unresolved::kNoDirectory);
    if (!S_ISDIR(st.st_mode)) return Why(Unresolved::kNoDirectory);
    if (TryDirectory(dir, file, has_extension, found)) return KindOf(*found);
    return Why(Unresolved::kNotFound);
  }
  char cwd[2];
  if (!Sys().getcwd(cwd, sizeof cwd) && errno != ERANGE)
    return Why(Unresolved::kNoCurrentDirectory);
  if (TryDirectory("", file, has_extension, found)) return KindOf(*found);
  for (const std::string& entry : PathEntries(GetEnv("PATH"))) {
    if (TryDirectory(WithSeparator(entry), file, has_extension, found)) return KindOf(*found);
  }
  return Why(Unresolved::kNotFound);
}

void ResolveCommandProcessorIfNeeded() {
  if (g_processor_known) return;
  std::string comspec = GetEnv("COMSPEC");
  size_t lead = comspec.find_first_not_of(" \t");
  comspec = lead == std::string::npos ? std::string() : comspec.substr(lead);
  // "/" starts the processor's options in DOS form, but is a directory
  // separator in a host path.
  const char* ends = (!comspec.empty() && comspec[0] == '/') ? ";,=+\"[]|<> \t" : ";,=+/\"[]|<> \t";
  std::string args;
  size_t cut = comspec.find_first_of(ends);
  if (cut != std::string::npos) {
    args = comspec.substr(cut);
    comspec.resize(cut);
    size_t first = args.find_first_not_of(" \t");
    args = first == std::string::npos ? std::string() : args.substr(first);
    if (!args.empty()) args += ' ';
  }
  Found found;
  if (!comspec.empty() && Resolve(comspec, &found)) {
    g_processor = {found.dos_name, args};
    g_processor_known = true;
    return;
  }
  found = Found();
  if (Resolve("/bin/sh", &found)) {
    g_processor = {found.dos_name, ""};
    g_processor_known = true;
  }
}

// Opens one redirection file in the parent, so a failure is a result.
int OpenRedirection(const Redirection& r, int flags, int* fd) {
  HostPath hp = ResolveHostPath(r.name);
  if (hp.error != kOk) return Number(hp.error);
  int opened = Sys().open(hp.path.c_str(), flags, 0666);
  if (opened < 0) return Number(FromErrno(errno, IoOp::kOpen));
  *fd = opened;
  return 0;
}

int SpawnError(int err) {
  switch (err) {
    case ENOENT:
      return Number(kFileNotFound);
    case EACCES:
    case EPERM:
      return Number(kAccessDenied);
    case ENOMEM:
      return Number(kNotEnoughMemory);
    case ENOEXEC:
    case ELIBBAD:
    case ETXTBSY:
      return 11;  // invalid format
    case E2BIG:
      return 10;  // bad environment
    default:
      return Number(FromErrno(err));
  }
}

// The signals that end ferro. While a child runs they are caught, so that
// the child's process group is stopped before ferro goes the way the signal
// says.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t g_ending_signal = 0;
void NoteEndingSignal(int signal_number) { g_ending_signal = signal_number; }

constexpr auto kTerminateGrace = std::chrono::milliseconds(1000);
// How long the members of a stopped group are waited for; a process in the
// middle of a write to a hung disk may take a while to end.
constexpr auto kGroupEndWait = std::chrono::milliseconds(10000);
constexpr auto kWatchInterval = std::chrono::milliseconds(50);
// Without a pidfd the end of the child is noticed by looking this often.
constexpr auto kFallbackInterval = std::chrono::milliseconds(20);

using SteadyClock = std::chrono::steady_clock;

// Catches the ending signals for the time of one child (an ignored one stays
// ignored) and keeps them blocked except while waiting, so none slips in
// between a look and a wait.
class EndingSignalGuard {
 public:
  EndingSignalGuard() {
    g_ending_signal = 0;
    sigset_t ending;
    sigemptyset(&ending);
    for (int i = 0; i < kCount; ++i) {
      sigaddset(&ending, kEndingSignals[i]);
      struct sigaction now = {};
      sigaction(kEndingSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler == SIG_IGN) continue;
      now.sa_handler = NoteEndingSignal;
      sigemptyset(&now.sa_mask);
      sigaction(kEndingSignals[i], &now, nullptr);
    }
    sigprocmask(SIG_BLOCK, &ending, &old_mask_);
    wait_mask_ = old_mask_;
    for (int sig : kEndingSignals) sigdelset(&wait_mask_, sig);
  }
  ~EndingSignalGuard() { Restore(); }

  // The mask to wait under: the ending signals let through.
  const sigset_t* wait_mask() const { return &wait_mask_; }

  // Puts the old handling back and, when an ending signal came, hands it on
  // to it (which, for the default handling, ends ferro here).
  void Restore() {
    if (restored_) return;
    restored_ = true;
    for (int i = 0; i < kCount; ++i) sigaction(kEndingSignals[i], &old_[i], nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    if (int sig = g_ending_signal) {
      g_ending_signal = 0;
      raise(sig);
    }
  }

 private:
  static constexpr int kCount = int(sizeof kEndingSignals / sizeof kEndingSignals[0]);
  struct sigaction old_[kCount] = {};
  sigset_t old_mask_{};
  sigset_t wait_mask_{};
  bool restored_ = false;
};

// True once the child has ended. It is left unreaped: while its zombie is
// there, its process group id cannot be given to another process, so the
// group may still be killed safely.
bool HasEnded(pid_t pid) {
  for (;;) {
    siginfo_t info = {};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid == pid;
    if (errno != EINTR) return true;  // nothing left to wait for
  }
}

// Waits until the child ends, an ending signal comes, or the time passes.
void Pause(int pidfd, SteadyClock::duration most, const sigset_t* mask) {
  if (pidfd < 0) most = std::min<SteadyClock::duration>(most, kFallbackInterval);
  if (most < SteadyClock::duration::zero()) most = SteadyClock::duration::zero();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(most).count();
  struct timespec ts = {time_t(ns / 1000000000), long(ns % 1000000000)};
  struct pollfd p = {pidfd, POLLIN, 0};
  ppoll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, &ts, mask);
}

uint64_t TreeSize(const std::string& dos_dir) {
  Result<uint64_t> bytes = DirectoryTreeSize(dos_dir);
  return bytes ? *bytes : 0;
}

enum class Ending { kExited, kTimeLimit, kOutgrown, kSignal };

// Watches one child against its bounds until it ends or passes one.
class ChildWatch {
 public:
  ChildWatch(pid_t pid, const ProgramLimits& limits, uint64_t start_size)
      : pid_(pid), limits_(limits), start_size_(start_size) {
    pidfd_ = int(syscall(SYS_pidfd_open, pid, 0));
    started_ = SteadyClock::now();
  }
  ~ChildWatch() {
    if (pidfd_ >= 0) close(pidfd_);
  }

  Ending Wait(const sigset_t* mask) {
    const bool timed = limits_.seconds > 0;
    const auto deadline = started_ + std::chrono::seconds(limits_.seconds);
    auto next_look = started_ + kWatchInterval;
    for (;;) {
      if (HasEnded(pid_)) return Outgrown() ? Ending::kOutgrown : Ending::kExited;
      if (g_ending_signal) return Ending::kSignal;
      auto now = SteadyClock::now();
      if (timed && now >= deadline) return Ending::kTimeLimit;
      if (Watching() && now >= next_look) {
        if (Outgrown()) return Ending::kOutgrown;
        next_look = now + kWatchInterval;
      }
      SteadyClock::duration most = std::chrono::seconds(1);
      if (timed) most = std::min<SteadyClock::duration>(most, deadline - now);
      if (Watching()) most = std::min<SteadyClock::duration>(most, next_look - now);
      Pause(pidfd_, most, mask);
    }
  }

  // SIGTERM to the group, SIGKILL to whatever is left of it after the
  // grace, the leader included.
  void StopGroup(const sigset_t* mask) {
    kill(-pid_, SIGTERM);
    kill(-pid_, SIGCONT);
    const auto until = SteadyClock::now() + kTerminateGrace;
    for (auto now = SteadyClock::now(); now < until && !HasEnded(pid_); now = SteadyClock::now())
      Pause(pidfd_, until - now, mask);
    kill(-pid_, SIGKILL);
  }

  // Reaps the child and answers its wait status.
  int Reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

 private:
  bool Watching() const { return !limits_.watched_directory.empty() && limits_.most_growth > 0; }
  bool Outgrown() const {
    if (!Watching()) return false;
    uint64_t now = TreeSize(limits_.watched_directory);
    return now > start_size_ && now - start_size_ > limits_.most_growth;
  }

  pid_t pid_;
  const ProgramLimits& limits_;
  uint64_t start_size_;
  int pidfd_ = -1;
  SteadyClock::time_point started_;
};

ProgramRun Spawn(const std::string& host_path, const std::vector<std::string>& args,
                 const int fds[3], const ProgramLimits& limits) {
  std::vector<char*> argv;
  std::string arg0 = host_path;
  argv.push_back(arg0.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i)
    if (fds[i] >= 0) posix_spawn_file_actions_adddup2(&actions, fds[i], i);
  // The child starts with default signal handling: ferro ignores SIGPIPE
  // for itself, the archivers must not inherit that. It gets a process
  // group of its own, so that it can be stopped with everything it started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  // Our lines are on the terminal before anything the child writes there.
  FlushConsoleOutput();
  const bool watching = !limits.watched_directory.empty() && limits.most_growth > 0;
  const uint64_t start_size = watching ? TreeSize(limits.watched_directory) : 0;
  EndingSignalGuard signals;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, host_path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return ProgramRun::NotStarted(uint16_t(kRunStartFailed + SpawnError(rc)));

  NoteProgramGroupStarted(pid);
  ChildWatch watch(pid, limits, start_size);
  Ending ending = watch.Wait(signals.wait_mask());
  if (ending != Ending::kExited) {
    watch.StopGroup(signals.wait_mask());
  } else {
    // What the program left running in its group when it ended (a
    // scanner's "sleep &") would go on writing into WORK and hold ferro's
    // output open.
    kill(-pid, SIGKILL);
  }
  int status = watch.Reap();
  // The others of the group are not our children: they are waited for
  // through the process table.
  (void)WaitUntilGroupEnds(pid, kGroupEndWait);
  NoteProgramGroupEnded(pid);
  signals.Restore();
  if (ending == Ending::kTimeLimit) return ProgramRun::Stopped(ProgramRun::Bound::kTime);
  if (ending == Ending::kOutgrown) return ProgramRun::Stopped(ProgramRun::Bound::kGrowth);
  if (WIFSIGNALED(status)) return ProgramRun::Signalled(WTERMSIG(status));
  return ProgramRun::Exited(WEXITSTATUS(status));
}

// An unnamed file in memory that takes a child's output, or -1 when none
// can be made.
int OutputCatcher() { return int(memfd_create("ferro-output", MFD_CLOEXEC)); }

// Copies what the child wrote into the catcher to ferro's own descriptor
// and answers its last ProgramOutput::kKeptBytes.
std::string PassOnCaught(int catcher, int own) {
  std::string tail;
  char buf[8192];
  off_t at = 0;
  for (;;) {
    ssize_t got = pread(catcher, buf, sizeof buf, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    at += got;
    // What cannot be written to ferro's own would have been lost to the
    // child as well.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(own, buf + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += put;
    }
    tail.append(buf, size_t(got));
    if (tail.size() > 2 * ProgramOutput::kKeptBytes)
      tail.erase(0, tail.size() - ProgramOutput::kKeptBytes);
  }
  if (tail.size() > ProgramOutput::kKeptBytes)
    tail.erase(0, tail.size() - ProgramOutput::kKeptBytes);
  return tail;
}

}  // namespace

void SetExecNotice(ExecNoticeHook hook) { g_notice = std::move(hook); }

const CommandProcessorState& CommandProcessor() {
  ResolveCommandProcessorIfNeeded();
  return g_processor;
}

void ResetCommandProcessor() {
  g_processor = CommandProcessorState();
  g_processor_known = false;
}

Result<ProgramKind> ResolveProgram(std::string* name) {
  if (name->empty()) {
    if (g_processor_known) return kProcessorAlone;
    return Why(Unresolved::kNoProcessor);
  }
  Found found;
  Result<ProgramKind> answer = Resolve(*name, &found);
  if (answer) *name = found.dos_name;
  return answer;
}

ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap) {
  return RunProgram(program, parameters, swap, ProgramLimits());
}

ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap,
                      const ProgramLimits& limits) {
  return RunProgram(program, parameters, swap, limits, nullptr);
}

ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap,
                      const ProgramLimits& limits, ProgramOutput* kept) {
  if (kept) *kept = ProgramOutput();
  ResolveCommandProcessorIfNeeded();
  std::string name(program);
  if (name.empty()) {
    // The processor alone would read the parameter text as a script to run;
    // an empty program name runs nothing.
    return ProgramRun::NotStarted(g_processor_known ? kRunNotFound : kRunNoProcessor);
  }
  Found found;
  Result<ProgramKind> resolved = Resolve(name, &found);
  if (!resolved) return *resolved.error().run;
  const ProgramKind kind = *resolved;

  std::string text(parameters);
  Redirections redirections;
  if (text.find_first_of("<>") != std::string::npos && !ParseRedirections(&text, &redirections))
    return ProgramRun::NotStarted(kRunBadRedirection);

  ExecNoticeInfo info;
  info.kind = kind;
  info.swap = swap;
  std::string exec_path = found.host_path;
  std::vector<std::string> args;
  if (kind == kBatchFile) {
    if (!g_processor_known) return ProgramRun::NotStarted(kRunNoProcessor);
    // The processor gets its own arguments, the batch file and then the
    // parameters, each as separate arguments.
    info.full_name = g_processor.name;
    info.parameters = g_processor.args + found.dos_name + " " + text;
    exec_path = ResolveHostPath(g_processor.name).path;
    args = BuildArguments(g_processor.args);
    // A bare name could send the processor searching PATH for the script.
    bool bare = found.host_path.find('/') == std::string::npos;
    args.push_back(bare ? "./" + found.host_path : found.host_path);
  } else {
    info.full_name = found.dos_name;
    info.parameters = text;
  }
  std::vector<std::string> rest = BuildArguments(text);
  args.insert(args.end(), rest.begin(), rest.end());

  int fds[3] = {-1, -1, -1};
  auto close_all = [&] {
    for (int& fd : fds)
      if (fd >= 0) Sys().close(fd), fd = -1;
  };
  struct Wanted {
    const Redirection* r;
    int flags;
  } wanted[3] = {
      {&redirections.input, O_RDONLY},
      {&redirections.output,
       O_WRONLY | O_CREAT | (redirections.output.append ? O_APPEND : O_TRUNC)},
      {&redirections.error, O_WRONLY | O_CREAT | (redirections.error.append ? O_APPEND : O_TRUNC)},
  };
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i].r->active) continue;
    if (int e = OpenRedirection(*wanted[i].r, wanted[i].flags, &fds[i])) {
      close_all();
      return ProgramRun::NotStarted(uint16_t(kRunBadRedirection + e));
    }
  }

  if (g_notice) {
    if (uint16_t answer = g_notice(info)) {
      close_all();
      return ProgramRun::NotStarted(answer);
    }
  }
  // Only the descriptors no redirection took are caught.
  int catchers[3] = {-1, -1, -1};
  if (kept)
    for (int i = 1; i < 3; ++i)
      if (fds[i] < 0) fds[i] = catchers[i] = OutputCatcher();
  ProgramRun result = Spawn(exec_path, args, fds, limits);
  ExpectOutsideChanges();  // what the program made or removed is seen next
  if (kept) {
    if (catchers[1] >= 0) kept->standard_output = PassOnCaught(catchers[1], 1);
    if (catchers[2] >= 0) kept->standard_error = PassOnCaught(catchers[2], 2);
  }
  close_all();
  return result;
}

}  // namespace dos
