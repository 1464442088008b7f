// The programs a run starts (archivers, the scanner) each run in a process
// group of their own, so they outlive a ferro killed with SIGKILL. The next
// run stops what is left of them before it touches WORK, no run works in
// another run's files, and a program takes what it left running with it.
// On a node laid out as a sysop lays one out, with the real adapters.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

// The node's copy of the adapters first on the PATH: the service user may
// not reach the source tree.
std::vector<std::string> AdaptersOnPath(const SysopNode& node) {
  const char* path = std::getenv("PATH");
  return {"PATH=" + node.CopyAdapters() + ":" + (path ? path : "/usr/bin:/bin")};
}

std::vector<std::string> TicFor(const std::string& file) { return UplinkTic("FDNTEST", file); }

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct Process {
  pid_t pid = 0;
  pid_t group = 0;
  char state = '?';
  std::string command_line;  // arguments joined by blanks
};

std::vector<Process> ProcessTable() {
  std::vector<Process> table;
  DIR* proc = opendir("/proc");
  if (!proc) return table;
  while (dirent* e = readdir(proc)) {
    const std::string name = e->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    Process p;
    p.pid = pid_t(std::stol(name));
    long parent = 0, group = 0;
    if (sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld %ld", &p.state, &parent, &group) != 3)
      continue;
    p.group = pid_t(group);
    std::string args = ReadFileBytes("/proc/" + name + "/cmdline");
    for (char& c : args)
      if (c == '\0') c = ' ';
    p.command_line = args;
    table.push_back(p);
  }
  closedir(proc);
  return table;
}

// Live processes (zombies are not) of the group, or whose command line
// holds `marker`.
std::vector<Process> Live(pid_t group, const std::string& marker = {}) {
  std::vector<Process> found;
  for (const Process& p : ProcessTable()) {
    if (p.state == 'Z' || p.state == 'X') continue;
    if ((group != 0 && p.group == group) ||
        (!marker.empty() && p.command_line.find(marker) != std::string::npos))
      found.push_back(p);
  }
  return found;
}

// Reaps the group's zombies (they came to this process) and answers
// whether the group is gone: kill -0 on it fails.
bool GroupGone(pid_t group) {
  for (int i = 0; i < 3000; ++i) {  // a bound, so a failing test ends
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    if (kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A regular file that an unpack put into WORK or a directory of it.
bool UnpackedIntoWork(const SysopNode& node) {
  for (const std::string& entry : ListDir(node.Sub("WORK"))) {
    if (entry[0] == '.') continue;
    struct stat st {};
    const std::string path = node.Sub("WORK/" + entry);
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) return true;
    if (!S_ISDIR(st.st_mode)) continue;
    for (const std::string& inner : ListDir(path))
      if (inner[0] != '.') return true;
  }
  return false;
}

class ProgramGroupRun : public testing::Test {
 protected:
  void SetUp() override {
    // Orphaned programs come to this process and are reaped here: under an
    // init that reaps nothing, their zombies would keep the group id taken.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
};

// ferro killed with SIGKILL while the adapter puts the members of a big ZIP
// into WORK; the next run, with a small TIC, stops the adapter first and
// sends the small archive as it came.
TEST_F(ProgramGroupRun, AKilledRunsUnpackerIsStoppedAndNothingOfItsArchiveGoesOut) {
  SysopNode node;
  node.settings_lines += "convert_to = \"ZIP\"\n";
  const std::string area = "bbs_area = 1\n";
  node.areas.replace(node.areas.find(area), area.size(), area + "convert = true\n");
  node.Import();
  // Enough members that the adapter takes seconds to put them into WORK.
  Shell("mkdir -p '" + node.Sub("src/big") + "' && cd '" + node.Sub("src/big") +
        "' && for i in $(seq -w 1 3000); do echo member $i > M$i.TXT; done && "
        "zip -q ../../in/BIG.ZIP *.TXT");
  node.Tic("BIG.TIC", TicFor("BIG.ZIP"));

  pid_t first = node.Start({}, AdaptersOnPath(node));
  ASSERT_GT(first, 0);
  pid_t unpacker = 0;
  for (int i = 0; i < 6000 && (unpacker == 0 || !UnpackedIntoWork(node)); ++i) {
    for (const Process& p : ProcessTable())
      if (p.command_line.find("PKUNZIP") != std::string::npos &&
          p.command_line.find("BIG.ZIP") != std::string::npos && p.pid == p.group)
        unpacker = p.group;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(unpacker, 0) << "no unpack of BIG.ZIP seen";
  ASSERT_TRUE(UnpackedIntoWork(node));
  ASSERT_EQ(kill(first, SIGKILL), 0);
  ASSERT_EQ(waitpid(first, nullptr, 0), first);
  ASSERT_FALSE(Live(unpacker).empty()) << "the unpacker outlives the killed run";

  // The sysop takes the big file away; a small one arrives.
  ASSERT_EQ(unlink(node.Sub("in/BIG.TIC").c_str()), 0);
  ASSERT_EQ(unlink(node.Sub("in/BIG.ZIP").c_str()), 0);
  Shell("mkdir -p '" + node.Sub("src/small") + "' && cd '" + node.Sub("src/small") +
        "' && echo small > SMALL.TXT && zip -q ../../in/SMALL.ZIP SMALL.TXT");
  node.Tic("SMALL.TIC", TicFor("SMALL.ZIP"));
  RunResult second = node.Run({}, "2026-03-07 14:05:09", AdaptersOnPath(node));
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;

  // Stopped before the run went on, not merely ended since.
  EXPECT_TRUE(Live(unpacker).empty());
  EXPECT_TRUE(GroupGone(unpacker));
  EXPECT_TRUE(Has(node.Log(), "Stopped 1 program left running by an earlier run")) << node.Log();
  const std::string sent = node.util().file_path + "/SMALL.ZIP";
  EXPECT_EQ(Output("unzip -Z1 '" + sent + "'"), "SMALL.TXT\n") << "the repacked archive";
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/7")) << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/8")) << node.Log();
  EXPECT_EQ(ListDir(node.Sub("WORK")), std::vector<std::string>{});
  EXPECT_FALSE(HostFileExists(node.Sub("FERRO.PGS")));
}

// A scanner that leaves a process running: ferro's run ends without waiting
// for it (it would hold ferro's output open for two minutes), and nothing
// of the scanner's group is left.
TEST_F(ProgramGroupRun, WhatAScannerLeavesRunningEndsWithIt) {
  SysopNode node;
  node.settings_lines += "scan_files = true\nvirus_scanner = \"SCAN\"\n";
  node.Import();
  // Of this node only.
  const std::string marker = "left-running-by-scan-" + node.dir().substr(node.dir().rfind('/') + 1);
  // In the data directory, which is searched before PATH.
  // One holds ferro's output open, as a cron job's would be; one does not,
  // and would outlive even a run that waited for the first.
  // (That one closes every descriptor it got.)
  const std::string quiet =
      "for f in /proc/$$/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
      "sleep 600; :";
  WriteFileBytes(node.Sub("SCAN"), "#!/bin/sh\necho $$ > SCAN.PID\nsh -c 'sleep 120; :' " + marker +
                                       " &\nbash -c '" + quiet + "' " + marker +
                                       " </dev/null >/dev/null 2>&1 &\nexit 0\n");
  ASSERT_EQ(chmod(node.Sub("SCAN").c_str(), 0755), 0);
  node.Tic("A.TIC", TicFor("UPLOAD.TXT"), "UPLOAD.TXT", "upload bytes");

  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(HostFileExists(node.Sub("SCAN.PID"))) << r.out;
  const pid_t scanner = pid_t(std::stol(ReadFileBytes(node.Sub("SCAN.PID"))));
  EXPECT_TRUE(Live(scanner, marker).empty());
  kill(-scanner, SIGKILL);  // a failing run leaves them: not beyond this test
  EXPECT_TRUE(GroupGone(scanner));
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << r.out;
  EXPECT_EQ(ListDir(node.Sub("WORK")), std::vector<std::string>{});
}

}  // namespace
