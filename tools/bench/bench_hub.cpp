// A hub run of the real ferro binary: TICS inbound TICs for a pass-through
// area with 10 downlinks, each file sent on with a TIC and two attaches,
// with the netmail directory empty and with 20,000 messages waiting.
// Several binaries can be compared in one run (each is timed on fresh,
// identical nodes, alternating, and the median is shown), so the cost of a
// change is measured against the build before it on the same machine at
// the same moment.
//
//   bench_hub [--tics N] [--runs R] [--config FILE] [FERRO...]
//     (default: 200 TICs, 5 runs, build/bin/ferro)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/node_kit/hub_node.h"

namespace {

constexpr int kDownlinks = 10;

struct Timing {
  double wall = 0, cpu = 0;
};

// One run of `ferro` on a fresh node: wall time and the child's CPU time.
Timing RunOnce(const std::string& ferro, int tics, int waiting, const std::string& config) {
  TestNode node;
  HubNodeShape shape;
  shape.tics = tics;
  shape.downlinks = kDownlinks;
  LayOutHubNode(node, shape);
  if (!config.empty()) WriteFileBytes(node.Sub("ferro.toml"), ReadFileBytes(config));
  for (int n = 2; n <= waiting + 1; ++n)
    WriteFileBytes(node.Sub("netmail/" + std::to_string(n) + ".msg"), std::string(200, 'm'));
  ::sync();  // the set-up's writes are not to be measured

  std::fflush(stdout);  // the child must not write our buffered lines again
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(node.dir().c_str()) != 0) ::_exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    ::execl(ferro.c_str(), ferro.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Timing t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  size_t written = ListDir(node.Sub("netmail")).size() - size_t(waiting);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || written != size_t(tics) * kDownlinks * 2) {
    std::fprintf(stderr, "%s: exit status %d, %zu messages written, %d expected\n", ferro.c_str(),
                 status, written, tics * kDownlinks * 2);
    std::exit(1);
  }
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int tics = 200, runs = 5;
  std::string config;
  std::vector<std::string> binaries;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tics" && i + 1 < argc)
      tics = std::max(1, std::atoi(argv[++i]));
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--config" && i + 1 < argc)
      config = argv[++i];
    else
      binaries.push_back(a);
  }
  if (binaries.empty()) binaries.push_back(FerroBinary());
  std::printf(
      "hub run: %d TICs of 10 KB to %d downlinks (%d messages, %d TICs written), "
      "median of %d runs\n",
      tics, kDownlinks, tics * kDownlinks * 2, tics * kDownlinks, runs);
  for (int waiting : {0, 20000}) {
    std::vector<std::vector<double>> wall(binaries.size()), cpu(binaries.size());
    for (int r = 0; r < runs; ++r) {
      for (size_t b = 0; b < binaries.size(); ++b) {
        Timing t = RunOnce(binaries[b], tics, waiting, config);
        wall[b].push_back(t.wall);
        cpu[b].push_back(t.cpu);
      }
    }
    std::printf("  %5d messages waiting:\n", waiting);
    for (size_t b = 0; b < binaries.size(); ++b) {
      double w = Median(wall[b]), c = Median(cpu[b]);
      std::printf("    %-40s wall %7.3f s  cpu %7.3f s  %7.0f TICs/s", binaries[b].c_str(), w, c,
                  tics / w);
      if (b > 0)
        std::printf("  (wall %.2fx, cpu %.2fx the first)", w / Median(wall[0]), c / Median(cpu[0]));
      std::printf("\n");
    }
  }
  return 0;
}
