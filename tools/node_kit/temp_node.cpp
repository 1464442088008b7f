#include "tools/node_kit/temp_node.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/fido_address.h"

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/ferro-test-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

std::string TempDir::Sub(const std::string& relative) const { return path_ + "/" + relative; }

void WriteFileBytes(const std::string& host_path, const std::string& bytes) {
  std::ofstream f(host_path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFileBytes(const std::string& host_path) {
  std::ifstream f(host_path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool HostFileExists(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0;
}

void MakeDirs(const std::string& host_path) {
  std::string cmd = "mkdir -p '" + host_path + "'";
  if (std::system(cmd.c_str()) != 0) std::abort();
}

std::vector<std::string> ListDir(const std::string& host_path) {
  std::vector<std::string> names;
  DIR* d = opendir(host_path.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string ReadAllFd(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

// faketime and its library keep a semaphore and shared memory in /dev/shm
// named by a process id; a process killed before it cleaned up leaves them
// there, and a later process given the same id then fails ("sem_open: File
// exists", or "Permission denied" when the old one was root's). Those of
// processes that are gone are removed before each run under faketime.
void RemoveStaleFaketimeFiles() {
  DIR* d = opendir("/dev/shm");
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    for (const char* prefix : {"sem.faketime_sem_", "faketime_shm_"}) {
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string pid = name.substr(std::strlen(prefix));
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (::access(("/proc/" + pid).c_str(), F_OK) != 0) ::unlink(("/dev/shm/" + name).c_str());
    }
  }
  closedir(d);
}

}  // namespace

RunResult RunProgramIn(const std::string& directory, const std::string& program,
                       const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& fake_time, const std::string& input) {
  std::vector<std::string> argv;
  if (!fake_time.empty()) {
    RemoveStaleFaketimeFiles();
    argv = {"faketime", "-f", "@" + fake_time};
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());

  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Only 0, 1 and 2 lead to the pipes: a process the program leaves
    // behind on purpose, its own output closed, must not hold them open.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::thread feeder([&] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(in_pipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(in_pipe[1]);
  });
  RunResult r;
  std::thread err_reader([&] { r.err = ReadAllFd(err_pipe[0]); });
  r.out = ReadAllFd(out_pipe[0]);
  err_reader.join();
  feeder.join();
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string FerroBinary() { return std::string(FERRO_BIN_DIR) + "/ferro"; }

TestNode::TestNode() {}

void TestNode::WriteDataFiles() const {
  WriteFileBytes(Sub("TICBBS.DAT"), AsBytes(EncodeSystemConfig(config)));
  std::string areas_bytes;
  for (const AreaRecord& a : areas) areas_bytes += AsBytes(EncodeAreaRecord(a));
  WriteFileBytes(Sub("TICAREAS.DAT"), areas_bytes);
  if (!nodes.empty()) {
    std::string bytes;
    for (const NodeRecord& n : nodes) bytes += AsBytes(EncodeNodeRecord(n));
    WriteFileBytes(Sub("TICPASS.DAT"), bytes);
  }
  if (!uplinks.empty()) {
    std::string bytes;
    for (const UplinkRecord& u : uplinks) bytes += AsBytes(EncodeUplinkRecord(u));
    WriteFileBytes(Sub("TICLINK.DAT"), bytes);
  }
}

RunResult TestNode::Run(const std::vector<std::string>& args, const std::string& fake_time,
                        const std::vector<std::string>& env, const std::string& input) const {
  std::vector<std::string> full_env = {"LC_ALL=C"};
  full_env.insert(full_env.end(), env.begin(), env.end());
  return RunProgramIn(dir(), FerroBinary(), args, full_env, fake_time, input);
}

AreaRecord MakeArea(const std::string& name, int16_t bbs_area) {
  AreaRecord a;
  a.AreaName = name;
  a.BbsAreaNumber = bbs_area;
  return a;
}

NodeRecord MakeNode(const std::string& address, const std::string& password) {
  NodeRecord n;
  n.Address = ParseAddress(address);
  n.Password = password;
  n.RoutingType = kRoutingNone;
  return n;
}

void WriteAreaFile(const std::string& host_path, const std::vector<AreaRecord>& areas) {
  std::string bytes;
  for (const AreaRecord& a : areas) bytes += AsBytes(EncodeAreaRecord(a));
  WriteFileBytes(host_path, bytes);
}

DosDateTime DateTimeAt(int year, int month, int day, int hour, int minute, int second,
                       int hundredths) {
  DosDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.day_of_week = DayOfWeek(year, month, day);
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& dir) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf) || chdir(dir.c_str()) != 0) std::abort();
  previous_ = buf;
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}
