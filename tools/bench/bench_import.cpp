// Import speed: a node with N areas and M inbound TICs, all for the last
// area (the far end of the area lookup), imported by one run of the real
// ferro binary; then single updates of a file index of 50,000 entries.
//
//   bench_import            the standard table (10, 1000, 5000 areas; 500 TICs)
//   bench_import N M        one node of N areas and M TICs
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbs/listing.h"
#include "core/run_context.h"
#include "platform/console.h"
#include "tools/node_kit/temp_node.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double TicsPerSecond(int areas, int tics) {
  TestNode node;
  MakeDirs(node.Sub("IN"));
  MakeDirs(node.Sub("PASS"));
  node.config.InboundPath = node.Sub("IN") + "\\";
  node.config.PassThroughPath = node.Sub("PASS") + "\\";
  node.config.BbsPath = node.Sub("NOBBS");
  for (int i = 1; i <= areas; ++i) node.areas.push_back(MakeArea("AREA" + std::to_string(i)));
  node.WriteDataFiles();
  const std::string area = "AREA" + std::to_string(areas);
  for (int i = 0; i < tics; ++i) {
    std::string file = "F" + std::to_string(100000 + i) + ".ZIP";
    WriteFileBytes(node.Sub("IN/" + file), std::string(1000, 'x'));
    WriteFileBytes(node.Sub("IN/T" + std::to_string(100000 + i) + ".TIC"),
                   "Area " + area + "\r\nFile " + file +
                       "\r\nDesc A benchmark file\r\n"
                       "From 2:250/100\r\nOrigin 2:250/1\r\n");
  }
  Clock::time_point start = Clock::now();
  RunResult r = node.Run({}, "");
  double elapsed = Seconds(start);
  if (r.exit_code != 0 || ListDir(node.Sub("PASS")).size() != size_t(tics) + 1) {
    std::fprintf(stderr, "run failed (exit %d)\n%s", r.exit_code, r.out.c_str());
    std::exit(1);
  }
  return tics / elapsed;
}

double IndexUpdateMilliseconds(int entries, int updates) {
  TempDir tmp;
  std::string index = tmp.Sub("FILES.IDX");
  std::string bytes;
  for (int i = 0; i < entries; ++i) {
    FileIndexEntry e = NewIndexEntry("F" + std::to_string(1000000 + 2 * i) + ".ZIP");
    bytes.append(reinterpret_cast<const char*>(e.bytes.data()), kIndexEntrySize);
  }
  WriteFileBytes(index, bytes);
  std::string out;
  Console console(&out);
  FixedClock clock{DosDateTime{}};
  RunContext ctx(console, clock);
  Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; ++i)
    if (!UpdateIndex(ctx.io, ListingName("F" + std::to_string(1000001 + 2 * i) + ".ZIP"), index))
      return -1;
  return Seconds(start) * 1000.0 / updates;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    int n = std::atoi(argv[1]), m = std::atoi(argv[2]);
    std::printf("%6d areas %6d TICs: %8.0f TICs/s\n", n, m, TicsPerSecond(n, m));
    return 0;
  }
  for (int n : {10, 1000, 5000})
    std::printf("%6d areas %6d TICs: %8.0f TICs/s\n", n, 500, TicsPerSecond(n, 500));
  for (int entries : {5000, 50000})
    std::printf("index of %6d entries: %6.2f ms per added file\n", entries,
                IndexUpdateMilliseconds(entries, 50));
  return 0;
}
