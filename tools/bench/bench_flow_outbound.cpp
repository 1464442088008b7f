// The hub run with the flow-file outbound, against a plain writer that does
// the same I/O and nothing else: TICS inbound TICs for a pass-through area
// with 10 downlinks; each TIC read, its file moved into the area and the
// TIC deleted; a TIC written for each downlink; and at the end, for each
// downlink, its busy flag made, the run's lines appended to its flow file
// in one write, the flag removed. Both run as their own processes on
// fresh, identical nodes, alternating; the median wall and CPU time are
// shown, and the system calls of one more run of each counted by strace.
//
//   bench_flow_outbound [--tics N] [--runs R] [FERRO]
//     (default: 1000 TICs, 5 runs, build/bin/ferro)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/node_kit/hub_node.h"

namespace {

constexpr int kDownlinks = 10;

struct Timing {
  double wall = 0, cpu = 0;
};

// A fresh node with TICS TICs waiting; the flow-file outbound under BSO.
void BuildNode(TestNode& node, int tics) {
  HubNodeShape shape;
  shape.tics = tics;
  shape.downlinks = kDownlinks;
  shape.downlink_net = "2:100/";
  LayOutHubNode(node, shape);
  MakeDirs(node.Sub("bso"));
  WriteFileBytes(node.Sub("ferro.toml"),
                 "[outbound]\nmode = \"bso\"\nroot = \"" + node.Sub("bso") + "\"\n");
  ::sync();  // the set-up's writes are not to be measured
}

// The plain writer: the same files read, moved, written and appended.
int PlainWriter(const std::string& dir, int tics) {
  std::map<int, std::string> lines;  // by downlink node number
  for (int i = 0; i < tics; ++i) {
    const std::string file = "F" + std::to_string(100000 + i) + ".ZIP";
    const std::string tic = dir + "/in/T" + std::to_string(i) + ".TIC";
    char buffer[4096];
    int in = ::open(tic.c_str(), O_RDONLY);
    if (in < 0) return 1;
    ssize_t got = ::read(in, buffer, sizeof buffer);
    ::close(in);
    if (got <= 0) return 1;
    const std::string moved = dir + "/pass/" + file;
    if (::rename((dir + "/in/" + file).c_str(), moved.c_str()) != 0) return 1;
    for (int k = 0; k < kDownlinks; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "/out/TI%06d.TIC", i * kDownlinks + k);
      std::string text = "Area HUBAREA\r\nOrigin 2:250/100\r\nFrom 2:250/1\r\nTo 2:100/" +
                         std::to_string(10 + k) + "\r\nFile " + file +
                         "\r\nDesc A file\r\nCrc 00000000\r\nCreated by a plain writer\r\n"
                         "Path 2:250/100 1 x\r\nPath 2:250/1 1 x\r\nSeenby 2:250/100\r\n"
                         "Seenby 2:250/1\r\nPw PW\r\n";
      std::string path = dir + name;
      int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (out < 0 || ::write(out, text.data(), text.size()) != ssize_t(text.size())) return 1;
      ::close(out);
      lines[10 + k] += moved + "\n^" + path + "\n";
    }
    if (::unlink(tic.c_str()) != 0) return 1;
  }
  for (const auto& [number, text] : lines) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "/bso/0064%04x", number);
    std::string busy = dir + stem + ".bsy", flow = dir + stem + ".flo";
    int flag = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (flag < 0) return 1;
    ::close(flag);
    int out = ::open(flow.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0 || ::write(out, text.data(), text.size()) != ssize_t(text.size())) return 1;
    ::close(out);
    ::unlink(busy.c_str());
  }
  return 0;
}

// Every downlink's flow file holds a file line and a TIC line per TIC.
bool Delivered(const TestNode& node, int tics) {
  for (int k = 0; k < kDownlinks; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "bso/0064%04x.flo", 10 + k);
    std::string text = ReadFileBytes(node.Sub(name));
    if (std::count(text.begin(), text.end(), '\n') != 2 * tics) return false;
  }
  return ListDir(node.Sub("out")).size() == size_t(tics) * kDownlinks;
}

// One run of `argv` in the node directory, under strace -c when
// `count_file` is given.
Timing RunOnce(const std::vector<std::string>& argv, const TestNode& node,
               const std::string& count_file) {
  std::vector<std::string> words = argv;
  if (!count_file.empty()) words.insert(words.begin(), {"strace", "-f", "-c", "-o", count_file});

  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(node.dir().c_str()) != 0) ::_exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Timing t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: exit status %d\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return t;
}

// The "total" line of strace -c: its calls column.
long CountedCalls(const std::string& file) {
  std::istringstream in(ReadFileBytes(file));
  std::string line, last;
  while (std::getline(in, line))
    if (line.find("total") != std::string::npos) last = line;
  std::istringstream fields(last);
  std::vector<std::string> words;
  for (std::string w; fields >> w;) words.push_back(w);
  // "100.00  0.123456  1  51234  17 total": % time, seconds, usecs/call,
  // calls, errors (when any), total
  return words.size() >= 5 ? std::atol(words[3].c_str()) : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int tics = 1000, runs = 5;
  std::string ferro;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--plain" && i + 2 < argc) return PlainWriter(argv[i + 1], std::atoi(argv[i + 2]));
    if (a == "--tics" && i + 1 < argc)
      tics = std::max(1, std::atoi(argv[++i]));
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      ferro = a;
  }
  if (ferro.empty()) ferro = FerroBinary();
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';

  std::printf(
      "hub run to flow files: %d TICs of 10 KB to %d downlinks (%d TICs, %d flow lines), "
      "median of %d runs\n",
      tics, kDownlinks, tics * kDownlinks, tics * kDownlinks * 2, runs);
  struct Subject {
    const char* name;
    std::vector<double> wall, cpu;
    long calls = -1;
  } subjects[2] = {{"plain writer", {}, {}, -1}, {"ferro", {}, {}, -1}};
  auto command = [&](int which, const TestNode& node) -> std::vector<std::string> {
    if (which == 0) return {self, "--plain", node.dir(), std::to_string(tics)};
    return {ferro};
  };
  for (int r = 0; r <= runs; ++r) {
    for (int which = 0; which < 2; ++which) {
      TestNode node;
      BuildNode(node, tics);
      // The last round is counted, not timed.
      std::string count_file = r == runs ? node.Sub("strace.txt") : "";
      Timing t = RunOnce(command(which, node), node, count_file);
      if (!Delivered(node, tics)) {
        std::fprintf(stderr, "%s: not every line delivered\n", subjects[which].name);
        return 1;
      }
      if (r == runs) {
        subjects[which].calls = CountedCalls(count_file);
        // BENCH_KEEP_STRACE=PREFIX keeps each count as PREFIX.0 and PREFIX.1.
        if (const char* keep = std::getenv("BENCH_KEEP_STRACE"))
          WriteFileBytes(std::string(keep) + "." + std::to_string(which),
                         ReadFileBytes(count_file));
      } else {
        subjects[which].wall.push_back(t.wall);
        subjects[which].cpu.push_back(t.cpu);
      }
    }
  }
  const Subject& plain = subjects[0];
  for (const Subject& s : subjects) {
    double w = Median(s.wall), c = Median(s.cpu);
    std::printf("  %-14s wall %7.3f s  cpu %7.3f s  %8ld system calls", s.name, w, c, s.calls);
    if (&s != &plain)
      std::printf("  (wall %.2fx, cpu %.2fx, calls %.2fx the plain writer)", w / Median(plain.wall),
                  c / Median(plain.cpu), double(s.calls) / double(plain.calls));
    std::printf("\n");
  }
  return 0;
}
