#include "platform/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exec_args.h"
#include "platform/host_path.h"
#include "platform/redirections.h"
#include "platform/syscalls.h"

extern char** environ;

namespace dos {

namespace {

ExecNoticeHook g_notice;
CommandProcessorState g_processor;
bool g_processor_known = false;

struct Found {
  int kind = 0;           // 0 = not found
  std::string dos_name;   // directory as given + the name as spelt on disk
  std::string host_path;
};

bool IsBatchExtension(std::string_view ext) { return EqualNoCase(ext, ".BAT"); }

// One candidate name in one directory ("" = current directory).
bool TryCandidate(const std::string& dir, const std::string& file, Found* found) {
  HostPath hp = ResolveHostPath(dir + file);
  if (hp.error) return false;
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
  for (char c : path) {
    if (c == ';') {
      flush();
    } else if (c == ':' && !(entry.size() == 1 && HasDrive(entry + ":"))) {
      flush();
    } else {
      entry += c;
    }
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

int Resolve(const std::string& name, Found* found) {
  NameParts p = SplitName(name);
  std::string file = p.name + p.extension;
  if (file.empty() || HasWildcards(file)) return -3;
  bool has_extension = !p.extension.empty();
  std::string dir = p.drive + p.directory;
  if (!dir.empty()) {
    HostPath hp = ResolveHostPath(dir);
    if (hp.error) return hp.error == kInvalidDrive ? -4 : -2;
    struct stat st;
    if (Sys().stat(hp.path.c_str(), &st) != 0) return errno == EIO ? -6 : -2;
    if (!S_ISDIR(st.st_mode)) return -2;
    return TryDirectory(dir, file, has_extension, found) ? found->kind : 0;
  }
  char cwd[2];
  if (!Sys().getcwd(cwd, sizeof cwd) && errno != ERANGE) return -1;
  if (TryDirectory("", file, has_extension, found)) return found->kind;
  for (const std::string& entry : PathEntries(GetEnv("PATH"))) {
    if (TryDirectory(WithSeparator(entry), file, has_extension, found)) return found->kind;
  }
  return 0;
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
  if (!comspec.empty() && Resolve(comspec, &found) > 0) {
    g_processor = {found.dos_name, args};
    g_processor_known = true;
    return;
  }
  found = Found();
  if (Resolve("/bin/sh", &found) > 0) {
    g_processor = {found.dos_name, ""};
    g_processor_known = true;
  }
}

// Opens one redirection file in the parent, so a failure is a result.
int OpenRedirection(const Redirection& r, int flags, int* fd) {
  HostPath hp = ResolveHostPath(r.name);
  if (hp.error) return hp.error;
  int opened = Sys().open(hp.path.c_str(), flags, 0644);
  if (opened < 0) return FromErrno(errno, IoOp::kOpen);
  *fd = opened;
  return 0;
}

int SpawnError(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case EACCES: case EPERM: return kAccessDenied;
    case ENOMEM: return kNotEnoughMemory;
    case ENOEXEC: case ELIBBAD: case ETXTBSY: return 11;  // invalid format
    case E2BIG: return 10;                                // bad environment
    default: return FromErrno(err);
  }
}

uint16_t Spawn(const std::string& host_path, const std::vector<std::string>& args,
               const int fds[3]) {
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
  // for itself, the archivers must not inherit that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, host_path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return uint16_t(kRunStartFailed + SpawnError(rc));

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return uint16_t(kRunStartFailed + FromErrno(errno));
  }
  if (WIFSIGNALED(status)) return uint16_t(256 + (WTERMSIG(status) & 0xFF));
  return uint16_t(WEXITSTATUS(status));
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

int ResolveProgram(std::string* name) {
  if (name->empty()) return g_processor_known ? kProcessorAlone : -7;
  Found found;
  int answer = Resolve(*name, &found);
  if (answer > 0) *name = found.dos_name;
  return answer;
}

uint16_t RunProgram(std::string_view program, std::string_view parameters, uint8_t swap) {
  ResolveCommandProcessorIfNeeded();
  std::string name(program);
  if (name.empty()) {
    // The processor alone would read the parameter text as a script to run;
    // an empty program name runs nothing.
    return g_processor_known ? kRunNotFound : kRunNoProcessor;
  }
  Found found;
  int kind = Resolve(name, &found);
  if (kind < 0) return uint16_t(kRunNotFound - kind);
  if (kind == 0) return kRunNotFound;

  std::string text(parameters);
  Redirections redirections;
  if (text.find_first_of("<>") != std::string::npos &&
      !ParseRedirections(&text, &redirections))
    return kRunBadRedirection;

  ExecNoticeInfo info;
  info.kind = kind;
  info.swap = swap;
  std::string exec_path = found.host_path;
  std::vector<std::string> args;
  if (kind == kBatchFile) {
    if (!g_processor_known) return kRunNoProcessor;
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
      {&redirections.error,
       O_WRONLY | O_CREAT | (redirections.error.append ? O_APPEND : O_TRUNC)},
  };
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i].r->active) continue;
    if (int e = OpenRedirection(*wanted[i].r, wanted[i].flags, &fds[i])) {
      close_all();
      return uint16_t(kRunBadRedirection + e);
    }
  }

  if (g_notice) {
    if (uint16_t answer = g_notice(info)) {
      close_all();
      return answer;
    }
  }
  uint16_t result = Spawn(exec_path, args, fds);
  close_all();
  return result;
}

}  // namespace dos
