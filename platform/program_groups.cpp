#include "platform/program_groups.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {

namespace {

// The host path of the record while recording, else empty.
std::string g_record_path;

// A process as /proc tells it. The process table is no file of the node:
// it is read directly, not through the swappable calls.
struct ProcessFacts {
  pid_t pid = 0;
  char state = '?';
  pid_t group = 0;
  pid_t session = 0;
  unsigned long long start_ticks = 0;
  uid_t uid = 0;
};

std::string ReadProcText(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return {};
  std::string text;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

bool ReadProcessFacts(pid_t pid, ProcessFacts* facts) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string stat = ReadProcText(dir + "/stat");
  // The name in parentheses may hold anything; the fields follow the last ")".
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string skip;
  facts->pid = pid;
  fields >> facts->state;
  long parent = 0, group = 0, session = 0;
  fields >> parent >> group >> session;
  // tty, tpgid, flags, four fault counts, four times, priority, nice,
  // threads, itrealvalue: 15 fields before the start time.
  for (int i = 0; i < 15; ++i) fields >> skip;
  fields >> facts->start_ticks;
  if (!fields) return false;
  facts->group = pid_t(group);
  facts->session = pid_t(session);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  facts->uid = st.st_uid;
  return true;
}

std::vector<ProcessFacts> MembersOf(pid_t group) {
  std::vector<ProcessFacts> members;
  DIR* proc = ::opendir("/proc");
  if (!proc) return members;
  while (struct dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcessFacts facts;
    if (ReadProcessFacts(pid_t(pid), &facts) && facts.group == group) members.push_back(facts);
  }
  ::closedir(proc);
  return members;
}

bool Alive(const ProcessFacts& p) { return p.state != 'Z' && p.state != 'X'; }

std::string BootId() {
  std::string id = ReadProcText("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id.empty() ? "-" : id;
}

// What a line of the record says of one group.
struct GroupRecord {
  pid_t group = 0;
  pid_t session = 0;
  unsigned long long start_ticks = 0;
  uid_t uid = 0;
  std::string boot;
};

std::string FormatRecord(const GroupRecord& r) {
  return std::to_string(r.group) + " " + std::to_string(r.session) + " " +
         std::to_string(r.start_ticks) + " " + std::to_string(r.uid) + " " + r.boot + "\n";
}

std::vector<GroupRecord> ParseRecords(const std::string& text) {
  std::vector<GroupRecord> records;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    GroupRecord r;
    long group = 0, session = 0;
    unsigned long uid = 0;
    // A line cut short by a kill is no record.
    if (!(fields >> group >> session >> r.start_ticks >> uid >> r.boot) || group <= 1) continue;
    r.group = pid_t(group);
    r.session = pid_t(session);
    r.uid = uid_t(uid);
    records.push_back(r);
  }
  return records;
}

std::string RecordPath(const std::string& directory) {
  std::string name = directory;
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += "\\";
  HostPath host = ResolveHostPath(name + kProgramGroupsFileName);
  if (host.error != kOk) return {};
  if (host.path.empty() || host.path[0] == '/') return host.path;
  // The record is found again after a change of directory.
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return {};
  return std::string(cwd) + "/" + host.path;
}

// True when the processes found in the group are the ones recorded: the
// leader, while there, started when recorded; every live one runs as the
// recorded user, in the recorded session, and started no earlier.
bool StillTheRecordedGroup(const GroupRecord& r, const std::vector<ProcessFacts>& members) {
  if (r.boot != BootId() || r.uid != ::geteuid()) return false;
  for (const ProcessFacts& p : members) {
    if (p.pid == r.group && p.start_ticks != r.start_ticks) return false;
    if (!Alive(p)) continue;
    if (p.uid != r.uid || p.session != r.session || p.start_ticks < r.start_ticks) return false;
  }
  return true;
}

}  // namespace

void RecordProgramGroupsIn(const std::string& directory) {
  g_record_path = directory.empty() ? std::string() : RecordPath(directory);
}

void NoteProgramGroupStarted(pid_t group) {
  if (g_record_path.empty()) return;
  ProcessFacts leader;
  if (!ReadProcessFacts(group, &leader)) return;
  GroupRecord r{group, leader.session, leader.start_ticks, ::geteuid(), BootId()};
  const std::string line = FormatRecord(r);
  int fd = Sys().open(g_record_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)Sys().write(fd, line.data(), line.size());
  Sys().close(fd);
}

void NoteProgramGroupEnded(pid_t) {
  // One program runs at a time: its end leaves nothing to record.
  if (!g_record_path.empty()) (void)Sys().unlink(g_record_path.c_str());
}

int StopRecordedProgramGroups(const std::string& directory) {
  const std::string path = RecordPath(directory);
  if (path.empty()) return 0;
  const std::string text = ReadProcText(path);
  int stopped = 0;
  for (const GroupRecord& r : ParseRecords(text)) {
    std::vector<ProcessFacts> members = MembersOf(r.group);
    bool alive = false;
    for (const ProcessFacts& p : members) alive = alive || Alive(p);
    if (!alive || !StillTheRecordedGroup(r, members)) continue;
    ::kill(-r.group, SIGKILL);
    // A killed archiver may still finish the write it was in.
    (void)WaitUntilGroupEnds(r.group, std::chrono::seconds(10));
    ++stopped;
  }
  if (!text.empty()) (void)Sys().unlink(path.c_str());
  return stopped;
}

bool GroupHasLiveMembers(pid_t group) {
  // No process of the group at all, zombies included: nothing to look for.
  if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
  for (const ProcessFacts& p : MembersOf(group))
    if (Alive(p)) return true;
  return false;
}

bool WaitUntilGroupEnds(pid_t group, std::chrono::milliseconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    if (!GroupHasLiveMembers(group)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

long OwnProcessId() { return long(::getpid()); }

}  // namespace dos
