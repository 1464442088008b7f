// How close a run of the real ferro comes to the I/O floor: the same output
// written by a plain program of ours that does nothing but open, write,
// rename and close, in the same directories, on an identical node, in the
// same run of this benchmark. Each mode builds its nodes afresh for every
// run, alternates the programs, and prints medians of wall and CPU time,
// their ratios, peak memory, and system-call counts (`strace -c -f`, when
// strace is installed; one extra run each, not timed).
//
// Each timed run starts on a node of its own, written back (sync), after
// the file system has settled for a few seconds (--settle, 6 by default);
// every node is removed only at the benchmark's end. On ext4
// without a journal, making a file steps over every inode freed in the
// last minute (six while its inode table is not written back), each step a
// look at that inode's table block: a node removed just before the next
// run would weigh on whichever program runs next, by where the kernel puts
// that program's new files among the freed inodes, and the ratios varied
// from 1.02 to 1.67 between two runs of the same binaries.
//
//   bench_floor [--mode NAME]... [--layout stored|exact] [--tics N] [--runs R]
//               [--settle SECONDS] [FERRO]
//
// Every mode runs on two layouts of the node (both unless one is named):
// "stored", as the configurator stores a node typed into it (each directory
// upper-cased and ended with "\" over lower-case host directories, as on a
// real node), and "exact", the host paths spelt exactly as the directories
// are. The plain writer uses the exact host names in both.
//
// Modes (all when none is named):
//   hub      N TICs (default 1,000) of 10 KB over 100 pass-through areas,
//            10 downlinks each, hub mode: ferro against the plain writer
//   areas    per-TIC cost with 5,000 areas against 10
//   waiting  per-TIC cost with 20,000 messages waiting in the netmail
//            directory against none
//   nearfull 300 TICs, 3 downlinks, into a netmail directory holding
//            30,000 messages against an empty one
//   full     N TICs, 10 downlinks, into a netmail directory holding
//            30,000 messages, which fills during the run, against an
//            empty one
//   import   300 TICs imported into a file area whose listing and index
//            hold 50,000 entries against 100
//   memory   peak memory of a run of 10,000 TICs: as a leaf, as a hub with
//            one downlink, and with 10 under the flow-file outbound
//   bso      the hub run with the flow-file outbound: each downlink's TICs
//            written as above, and its lines appended to its flow file,
//            one busy flag per node per run
//
// A new mode is one function and one line in kModes.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/fido_address.h"
#include "common/text.h"
#include "tools/node_kit/temp_node.h"

namespace {

// --- the node ---------------------------------------------------------------

struct NodeShape {
  int tics = 1000;
  int areas = 100;       // pass-through areas; TIC i goes to area i % areas
  int used_areas = 100;  // the TICs name only the last `used_areas` areas
  int downlinks = 10;    // per area
  int file_bytes = 10000;
  int waiting = 0;  // messages already in the netmail directory
  bool hub_mode = true;
  // When not negative: every TIC is for one area of a TriBBS file area
  // whose listing and index already hold that many entries.
  int bbs_entries = -1;
  // The downlinks get flow-file lines under BSO instead of messages.
  bool flow_files = false;
  // The directories as the configurator stores them: lower case on the
  // disk, upper-cased in TICBBS.DAT.
  bool as_stored = true;
  // The netmail directory fills during the run: ferro ends with the rest
  // waiting in the journal (exit 69), and its output is not checked.
  bool fills = false;
};

// The downlinks (zone 1, the main address in zone 2) have their flow files
// in the root's zone directory.
std::string FlowDirectory(bool as_stored) { return as_stored ? "bso.001" : "BSO.001"; }

// The host name of one of the node's directories ("IN", "OUT", ...).
std::string HostDirName(const char* upper, bool as_stored) {
  std::string name = upper;
  if (as_stored)
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// How TICBBS.DAT spells a host directory: as the configurator stores what
// the sysop typed, or exactly.
std::string StoredDirectory(const std::string& host_dir, bool as_stored) {
  return (as_stored ? UpperCase(host_dir) : host_dir) + "\\";
}

std::string AreaName(int i) { return "AREA" + std::to_string(i); }

void PutText(std::string* record, size_t offset, const std::string& text) {
  record->replace(offset, text.size() + 1, text + '\0');
}

// A TriBBS tree under `root` with one file area whose listing and index
// hold `entries` files; answers the node directory (for BbsPath).
std::string WriteBbsTree(const std::string& root, int entries) {
  const std::string area_dir = root + "/FILES/AREA", mwork = root + "/MWORK";
  for (const std::string& d : {root + "/NODE1", mwork, area_dir}) MakeDirs(d);
  std::string sysdat(256, '\0');
  PutText(&sysdat, 0, root + "/");
  WriteFileBytes(root + "/NODE1/SYSDAT2.DAT", sysdat);
  std::string farea(4096, '\0');
  PutText(&farea, 0, "Imports");
  PutText(&farea, 41, area_dir);
  PutText(&farea, 203, area_dir + "/FILES.BBS");
  PutText(&farea, 365, area_dir + "/FILES.IDX");
  WriteFileBytes(mwork + "/FAREA.DAT", farea);
  WriteFileBytes(mwork + "/MCONF.DAT", std::string(1024, '\0'));
  WriteFileBytes(mwork + "/M0001.HDR", "");
  std::string listing, index;
  for (int i = 0; i < entries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%07d.ZIP", i);
    listing += std::string(name) + "         1000 03-07-26 A file already there" +
               std::string(22, ' ') + "\r\n";
    std::string entry(15, '\0');
    std::memcpy(entry.data() + 2, name, std::strlen(name));
    index += entry;
  }
  WriteFileBytes(area_dir + "/FILES.BBS", listing);
  WriteFileBytes(area_dir + "/FILES.IDX", index);
  return root + "/NODE1";
}

std::unique_ptr<TestNode> BuildNode(const NodeShape& s) {
  auto node = std::make_unique<TestNode>();
  auto sub = [&](const char* d) { return node->Sub(HostDirName(d, s.as_stored)); };
  for (const char* d : {"IN", "OUT", "PASS", "NETMAIL"}) MakeDirs(sub(d));
  SystemConfig& c = node->config;
  c.MainAka = ParseAddress("2:250/1");
  c.InboundPath = StoredDirectory(sub("IN"), s.as_stored);
  c.OutboundPath = StoredDirectory(sub("OUT"), s.as_stored);
  c.NetmailPath = StoredDirectory(sub("NETMAIL"), s.as_stored);
  c.PassThroughPath = StoredDirectory(sub("PASS"), s.as_stored);
  c.BbsPath = s.bbs_entries >= 0
                  ? StoredDirectory(WriteBbsTree(sub("TRIBBS"), s.bbs_entries), s.as_stored)
                  : StoredDirectory(sub("NOBBS"), s.as_stored);
  c.HubMode = s.hub_mode;
  node->nodes.push_back(MakeNode("2:250/100", "UP"));
  for (int i = 0; i < s.downlinks; ++i) {
    NodeRecord n = MakeNode("1:100/" + std::to_string(10 + i), "PW");
    n.KillFileType = 1;
    node->nodes.push_back(n);
  }
  for (int a = 0; a < s.areas; ++a) {
    AreaRecord area = MakeArea(AreaName(a), s.bbs_entries >= 0 ? 1 : 0);
    area.UseAka = ParseAddress("2:250/1");
    for (int i = 0; i < s.downlinks; ++i)
      area.Downlinks[size_t(i)] = ParseAddress("1:100/" + std::to_string(10 + i));
    node->areas.push_back(area);
  }
  node->WriteDataFiles();
  for (int i = 0; i < s.tics; ++i) {
    std::string file = "F" + std::to_string(100000 + i) + ".ZIP";
    std::string area = AreaName(s.areas - s.used_areas + i % s.used_areas);
    WriteFileBytes(sub("IN") + "/" + file, std::string(size_t(s.file_bytes), char('a' + i % 26)));
    WriteFileBytes(sub("IN") + "/T" + std::to_string(100000 + i) + ".TIC",
                   "Area " + area + "\r\nFile " + file +
                       "\r\nDesc A file\r\nFrom 2:250/100\r\n"
                       "Origin 2:250/100\r\nPw UP\r\nPath 2:250/100 1 x\r\nSeenby 2:250/100\r\n");
  }
  for (int n = 2; n <= s.waiting + 1; ++n)
    WriteFileBytes(sub("NETMAIL") + "/" + std::to_string(n) + ".msg", std::string(200, 'm'));
  if (s.flow_files) {
    MakeDirs(sub("BSO"));
    WriteFileBytes(node->Sub("ferro.toml"),
                   "[outbound]\nmode = \"bso\"\nroot = \"" + sub("BSO") + "\"\n");
  }
  ::sync();  // the set-up's writes are not to be measured
  return node;
}

// --- the plain writer ------------------------------------------------------
//
// The floor: for each inbound TIC, read it, move its file to the
// pass-through directory, write one TIC per downlink to the outbound and two
// messages per downlink to the netmail directory (each under a temporary
// name, then renamed), and remove the inbound TIC. Sizes are those ferro
// writes, give or take; nothing is checked, nothing is looked up. With flow
// files, no messages: at the end each downlink's lines are appended to its
// flow file in one write, under its busy flag.

bool WriteThenRename(const std::string& temp, const std::string& final_name,
                     const std::string& bytes) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(temp.c_str(), final_name.c_str()) == 0;
}

// Appends the lines under the node's busy flag, as every BSO tool does.
bool AppendUnderFlag(const std::string& stem, const std::string& lines) {
  int flag = ::open((stem + ".bsy").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (flag < 0) return false;
  ::close(flag);
  int fd = ::open((stem + ".flo").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  bool ok = fd >= 0 && ::write(fd, lines.data(), lines.size()) == ssize_t(lines.size());
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  return ::unlink((stem + ".bsy").c_str()) == 0 && ok;
}

int PlainWriter(const std::string& node_dir, int downlinks, int first_message, bool flow_files,
                bool as_stored) {
  auto sub = [&](const char* d) { return node_dir + "/" + HostDirName(d, as_stored) + "/"; };
  const std::string in = sub("IN"), out = sub("OUT"), pass = sub("PASS"), net = sub("NETMAIL");
  std::vector<std::string> tics;
  DIR* d = ::opendir(in.c_str());
  if (!d) return 1;
  while (struct dirent* e = ::readdir(d)) {
    size_t n = std::strlen(e->d_name);
    if (n > 4 && std::strcmp(e->d_name + n - 4, ".TIC") == 0) tics.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(tics.begin(), tics.end());
  const std::string tic_text(420, 't'), message(330, 'm');
  int message_number = first_message, tic_number = 0;
  std::vector<std::string> flow_lines(static_cast<size_t>(downlinks));
  char buf[4096];
  for (const std::string& tic : tics) {
    int fd = ::open((in + tic).c_str(), O_RDONLY);
    if (fd < 0) return 1;
    ssize_t got = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0) return 1;
    buf[got] = 0;
    const char* f = std::strstr(buf, "File ");
    if (!f) return 1;
    std::string file(f + 5, std::strcspn(f + 5, "\r\n"));
    if (::rename((in + file).c_str(), (pass + file).c_str()) != 0) return 1;
    for (int i = 0; i < downlinks; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "TI%06d.TIC", tic_number++);
      if (!WriteThenRename(out + "plain.tmp", out + name, tic_text)) return 1;
      if (flow_files) {
        flow_lines[size_t(i)] += pass + file + "\n^" + out + name + "\n";
        continue;
      }
      for (int m = 0; m < 2; ++m) {
        std::string n = std::to_string(message_number++) + ".msg";
        if (!WriteThenRename(net + "plain.tmp", net + n, message)) return 1;
      }
    }
    if (::unlink((in + tic).c_str()) != 0) return 1;
  }
  if (flow_files) {
    const std::string zone_dir = node_dir + "/" + FlowDirectory(as_stored) + "/";
    ::mkdir(zone_dir.c_str(), 0755);
    for (int i = 0; i < downlinks; ++i) {
      char stem[16];
      std::snprintf(stem, sizeof stem, "0064%04x", 10 + i);
      if (!AppendUnderFlag(zone_dir + stem, flow_lines[size_t(i)])) return 1;
    }
  }
  return 0;
}

// --- running a program -------------------------------------------------------

struct Figures {
  double wall = 0, cpu = 0;
  long peak_kb = 0;
};

std::string SelfPath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "bench_floor";
  return std::string(buf, size_t(n));
}

// Runs argv in `dir` with standard output to /dev/null, optionally under
// `strace -c -f -o trace`; exits the benchmark when the program fails.
Figures RunIn(const std::string& dir, std::vector<std::string> argv, const std::string& trace = {},
              int waiting_exit = 0) {
  if (!trace.empty()) argv.insert(argv.begin(), {"strace", "-c", "-f", "-o", trace});
  std::fflush(stdout);  // the child must not write our buffered lines again
  // A child's peak counts what it shared with us at the fork: our heap is
  // handed back first, so that the peak is the program's own.
  ::malloc_trim(0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    ::setenv("LC_ALL", "C", 1);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Figures f;
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  f.peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && (waiting_exit == 0 || WEXITSTATUS(status) != waiting_exit))) {
    std::fprintf(stderr, "%s failed in %s (status %d)\n", argv[0].c_str(), dir.c_str(), status);
    std::exit(1);
  }
  return f;
}

void CheckOutput(const TestNode& node, const NodeShape& s, const std::string& who) {
  if (s.fills) return;
  if (s.bbs_entries >= 0) {
    size_t imported =
        ListDir(node.Sub(HostDirName("TRIBBS", s.as_stored) + "/FILES/AREA")).size() - 2;
    if (imported != size_t(s.tics)) {
      std::fprintf(stderr, "%s: %zu files imported, %d expected\n", who.c_str(), imported, s.tics);
      std::exit(1);
    }
    return;
  }
  size_t messages =
      ListDir(node.Sub(HostDirName("NETMAIL", s.as_stored))).size() - size_t(s.waiting);
  size_t tics = ListDir(node.Sub(HostDirName("OUT", s.as_stored))).size();
  size_t want = size_t(s.tics) * size_t(s.downlinks);
  if (s.flow_files) {
    size_t lines = 0;
    for (int i = 0; i < s.downlinks; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/0064%04x.flo", FlowDirectory(s.as_stored).c_str(),
                    10 + i);
      std::string text = ReadFileBytes(node.Sub(name));
      lines += size_t(std::count(text.begin(), text.end(), '\n'));
    }
    if (lines != 2 * want || tics < want) {
      std::fprintf(stderr, "%s: %zu flow lines and %zu outbound entries, %zu and %zu expected\n",
                   who.c_str(), lines, tics, 2 * want, want);
      std::exit(1);
    }
    return;
  }
  if (messages != 2 * want || tics < want) {
    std::fprintf(stderr, "%s: %zu messages and %zu outbound entries, %zu and %zu expected\n",
                 who.c_str(), messages, tics, 2 * want, want);
    std::exit(1);
  }
}

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// The lines of `strace -c` output: total calls, and the busiest calls.
struct SyscallCount {
  long total = 0, failed = 0;
  std::vector<std::pair<long, std::string>> busiest;  // calls, "name" or "name (n failed)"
};

SyscallCount ReadStraceSummary(const std::string& path) {
  SyscallCount c;
  std::istringstream in(ReadFileBytes(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    long calls = std::atol(w[3].c_str());
    long errors = w.size() >= 6 ? std::atol(w[4].c_str()) : 0;
    if (w.back() == "total") {
      c.total = calls;
      c.failed = errors;
    } else {
      c.busiest.emplace_back(calls,
                             w.back() + (errors ? " (" + std::to_string(errors) + " failed)" : ""));
    }
  }
  std::sort(c.busiest.rbegin(), c.busiest.rend());
  if (c.busiest.size() > 6) c.busiest.resize(6);
  return c;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Options {
  std::string ferro;
  int tics = 1000;
  int runs = 3;
  int settle_seconds = 6;
  bool strace = false;
  bool as_stored = true;  // the layout of the nodes of this pass
};

std::vector<std::string> FerroArgv(const Options& o) { return {o.ferro}; }

// A program's medians over the runs on fresh nodes of one shape.
struct Medians {
  double wall = 0, cpu = 0;
  long peak_kb = 0;
};

struct Contender {
  std::string label;
  NodeShape shape;
  bool plain = false;  // the plain writer instead of ferro
};

std::vector<std::string> ArgvOf(const Options& o, const Contender& c, const std::string& self) {
  if (!c.plain) return FerroArgv(o);
  return {self,
          "--plain",
          ".",
          std::to_string(c.shape.downlinks),
          std::to_string(c.shape.waiting + 2),
          c.shape.flow_files ? "bso" : "msg",
          c.shape.as_stored ? "stored" : "exact"};
}

// Runs every contender `runs` times, alternating, on fresh nodes; one more
// run each under strace when asked.
std::vector<Medians> Measure(const Options& o, std::vector<Contender> cs,
                             std::vector<SyscallCount>* counts) {
  for (Contender& c : cs) c.shape.as_stored = o.as_stored;
  const std::string self = SelfPath();
  std::vector<std::vector<double>> wall(cs.size()), cpu(cs.size());
  std::vector<long> peak(cs.size(), 0);
  // Every node is kept to the end of the benchmark: no timed run follows
  // the removal of another's files.
  static std::vector<std::unique_ptr<TestNode>> used;
  for (int r = 0; r < o.runs; ++r) {
    for (size_t i = 0; i < cs.size(); ++i) {
      auto& node = used.emplace_back(BuildNode(cs[i].shape));  // written back at its end
      std::this_thread::sleep_for(std::chrono::seconds(o.settle_seconds));
      Figures f = RunIn(node->dir(), ArgvOf(o, cs[i], self), {}, cs[i].shape.fills ? 69 : 0);
      CheckOutput(*node, cs[i].shape, cs[i].label);
      // Only its directory is kept: its records would swell our heap.
      node->areas = {};
      node->nodes = {};
      node->uplinks = {};
      wall[i].push_back(f.wall);
      cpu[i].push_back(f.cpu);
      peak[i] = std::max(peak[i], f.peak_kb);
    }
  }
  std::vector<Medians> m;
  for (size_t i = 0; i < cs.size(); ++i) m.push_back({Median(wall[i]), Median(cpu[i]), peak[i]});
  if (counts) {
    counts->clear();
    for (const Contender& c : cs) {
      if (!o.strace) {
        counts->push_back({});
        continue;
      }
      auto& node = used.emplace_back(BuildNode(c.shape));
      std::string trace = node->Sub("strace.txt");
      RunIn(node->dir(), ArgvOf(o, c, self), trace, c.shape.fills ? 69 : 0);
      counts->push_back(ReadStraceSummary(trace));
    }
  }
  return m;
}

void PrintRow(const Contender& c, const Medians& m, int tics) {
  std::printf("  %-34s wall %7.3f s  cpu %7.3f s  %6.2f ms/TIC  peak %6.1f MB\n", c.label.c_str(),
              m.wall, m.cpu, 1000.0 * m.wall / tics, double(m.peak_kb) / 1024.0);
}

void PrintCounts(const Contender& c, const SyscallCount& s) {
  if (s.total == 0) return;
  std::printf("  %-34s %ld system calls (%ld failed):", c.label.c_str(), s.total, s.failed);
  for (const auto& [calls, name] : s.busiest) std::printf(" %s %ld,", name.c_str(), calls);
  std::printf("\n");
}

// Prints a ratio of `a` to `b` against its goal.
void PrintRatio(const char* what, double a, double b, double goal) {
  double ratio = b > 0 ? a / b : 0;
  std::printf("  %-44s %6.2fx  (goal at most %.1fx: %s)\n", what, ratio, goal,
              ratio <= goal ? "met" : "NOT met");
}

// --- the modes -------------------------------------------------------------

// The hub run against the plain writer of the same output, with the goals
// for wall and CPU time (the system calls' goal is 2x in both outbounds).
void CompareHubRun(const Options& o, const NodeShape& s, const char* what, double time_goal) {
  std::printf("%s, median of %d runs, each after a settle of %d s\n", what, o.runs,
              o.settle_seconds);
  std::vector<Contender> cs = {{"ferro", s, false}, {"plain writer", s, true}};
  std::vector<SyscallCount> counts;
  std::vector<Medians> m = Measure(o, cs, &counts);
  for (size_t i = 0; i < cs.size(); ++i) PrintRow(cs[i], m[i], s.tics);
  for (size_t i = 0; i < cs.size(); ++i) PrintCounts(cs[i], counts[i]);
  PrintRatio("wall, ferro to the plain writer", m[0].wall, m[1].wall, time_goal);
  PrintRatio("cpu, ferro to the plain writer", m[0].cpu, m[1].cpu, time_goal);
  if (counts[0].total && counts[1].total)
    PrintRatio("system calls, ferro to the plain writer", double(counts[0].total),
               double(counts[1].total), 2.0);
}

void HubMode(const Options& o) {
  NodeShape s;
  s.tics = o.tics;
  const std::string what = "hub: " + std::to_string(s.tics) +
                           " TICs of 10 KB, 100 pass-through areas, 10 downlinks each, hub mode (" +
                           std::to_string(s.tics) + " files moved, " + std::to_string(s.tics * 10) +
                           " TICs and " + std::to_string(s.tics * 20) + " messages written)";
  CompareHubRun(o, s, what.c_str(), 1.5);
}

void FlowFileMode(const Options& o) {
  NodeShape s;
  s.tics = o.tics;
  s.flow_files = true;
  const std::string what = "bso: " + std::to_string(s.tics) +
                           " TICs of 10 KB, 100 pass-through areas, 10 downlinks each, flow-file "
                           "outbound (" +
                           std::to_string(s.tics) + " files moved, " + std::to_string(s.tics * 10) +
                           " TICs written, " + std::to_string(s.tics * 20) + " flow lines)";
  CompareHubRun(o, s, what.c_str(), 1.3);
}

// Two shapes of one node differing in what grows; the per-TIC wall time of
// the second against the first, and each against the plain writer.
void GrowthMode(const Options& o, const char* title, const NodeShape& small, const NodeShape& large,
                const char* small_label, const char* large_label, double goal) {
  std::printf("%s, median of %d runs, each after a settle of %d s\n", title, o.runs,
              o.settle_seconds);
  std::vector<Contender> cs = {{std::string("ferro, ") + small_label, small, false},
                               {std::string("ferro, ") + large_label, large, false}};
  // The plain writer writes what a hub run writes; an import has no match.
  if (large.bbs_entries < 0)
    cs.push_back({std::string("plain writer, ") + large_label, large, true});
  std::vector<SyscallCount> counts;
  std::vector<Medians> m = Measure(o, cs, &counts);
  for (size_t i = 0; i < cs.size(); ++i) PrintRow(cs[i], m[i], cs[i].shape.tics);
  for (size_t i = 0; i < cs.size(); ++i) PrintCounts(cs[i], counts[i]);
  PrintRatio("per-TIC wall, large to small", m[1].wall / large.tics, m[0].wall / small.tics, goal);
  PrintRatio("per-TIC cpu, large to small", m[1].cpu / large.tics, m[0].cpu / small.tics, goal);
}

void AreasMode(const Options& o) {
  NodeShape small;
  small.tics = 300;
  small.areas = small.used_areas = 10;
  small.downlinks = 3;
  NodeShape large = small;
  large.areas = 5000;
  GrowthMode(o, "areas: 300 TICs, 3 downlinks, over 10 areas (of 10, then of 5,000)", small, large,
             "10 areas", "5,000 areas", 1.2);
}

void WaitingMode(const Options& o) {
  NodeShape small;
  small.tics = 300;
  small.downlinks = 10;
  NodeShape large = small;
  large.waiting = 20000;
  GrowthMode(o, "waiting: 300 TICs, 10 downlinks, netmail directory empty, then holding 20,000",
             small, large, "none waiting", "20,000 waiting", 1.2);
}

void NearFullMode(const Options& o) {
  NodeShape small;
  small.tics = 300;
  small.downlinks = 3;
  NodeShape large = small;
  large.waiting = 30000;
  GrowthMode(o, "nearfull: 300 TICs, 3 downlinks, netmail directory empty, then holding 30,000",
             small, large, "empty", "30,000 waiting", 1.2);
}

void FullMode(const Options& o) {
  NodeShape small;
  small.tics = o.tics;
  small.downlinks = 10;
  NodeShape large = small;
  large.waiting = 30000;
  large.fills = true;
  const std::string title = "full: " + std::to_string(o.tics) +
                            " TICs, 10 downlinks, netmail directory empty, then holding 30,000 "
                            "(full after 1,998 attaches; the rest waits in the journal)";
  GrowthMode(o, title.c_str(), small, large, "empty", "30,000 waiting, fills", 2.0);
}

void ImportMode(const Options& o) {
  NodeShape small;
  small.tics = 300;
  small.areas = small.used_areas = 1;
  small.downlinks = 0;
  small.file_bytes = 1000;
  small.hub_mode = false;
  small.bbs_entries = 100;
  NodeShape large = small;
  large.bbs_entries = 50000;
  GrowthMode(o, "import: 300 TICs into a file area whose listing and index hold 100, then 50,000",
             small, large, "100 entries", "50,000 entries", 2.0);
}

void MemoryMode(const Options& o) {
  // 10,000 TICs as a leaf, and as a hub with one downlink (20,000 messages:
  // more would not fit the netmail directory's numbers), and as a hub with
  // ten downlinks under the flow-file outbound (200,000 flow lines).
  NodeShape leaf;
  leaf.tics = 10000;
  leaf.downlinks = 0;
  leaf.file_bytes = 1000;
  leaf.hub_mode = false;
  NodeShape hub = leaf;
  hub.downlinks = 1;
  hub.hub_mode = true;
  NodeShape bso = hub;
  bso.downlinks = 10;
  bso.flow_files = true;
  Options once = o;
  once.runs = 1;
  once.strace = false;
  std::printf(
      "memory: one run of 10,000 TICs as a leaf, as a hub with one downlink, and as "
      "a hub with 10 under the flow-file outbound\n");
  std::vector<Contender> cs = {{"ferro, leaf", leaf, false},
                               {"ferro, hub", hub, false},
                               {"ferro, hub, flow files", bso, false},
                               {"plain writer, hub", hub, true},
                               {"plain writer, hub, flow files", bso, true}};
  std::vector<Medians> m = Measure(once, cs, nullptr);
  for (size_t i = 0; i < cs.size(); ++i) PrintRow(cs[i], m[i], cs[i].shape.tics);
  long peak = std::max({m[0].peak_kb, m[1].peak_kb, m[2].peak_kb});
  std::printf("  %-44s %6.1f MB  (goal under 16 MB: %s)\n", "peak memory of ferro",
              double(peak) / 1024, peak < 16 * 1024 ? "met" : "NOT met");
  std::printf(
      "  (a child's peak counts the benchmark's own pages at the fork: the plain\n"
      "   writer's figure is that floor)\n");
}

struct Mode {
  const char* name;
  void (*run)(const Options&);
};

constexpr Mode kModes[] = {
    {"hub", HubMode},           {"areas", AreasMode},   {"waiting", WaitingMode},
    {"nearfull", NearFullMode}, {"import", ImportMode}, {"memory", MemoryMode},
    {"bso", FlowFileMode},      {"full", FullMode},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--plain")
    return PlainWriter(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                       std::string(argv[5]) == "bso", std::string(argv[6]) == "stored");
  Options o;
  std::vector<std::string> modes;
  std::vector<bool> layouts;  // as_stored of each pass
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tics" && i + 1 < argc)
      o.tics = std::max(1, std::atoi(argv[++i]));
    else if (a == "--runs" && i + 1 < argc)
      o.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--settle" && i + 1 < argc)
      o.settle_seconds = std::max(0, std::atoi(argv[++i]));
    else if (a == "--mode" && i + 1 < argc)
      modes.push_back(argv[++i]);
    else if (a == "--layout" && i + 1 < argc &&
             (std::string(argv[i + 1]) == "stored" || std::string(argv[i + 1]) == "exact"))
      layouts.push_back(std::string(argv[++i]) == "stored");
    else if (!a.empty() && a[0] != '-')
      o.ferro = a;
    else {
      std::fprintf(stderr,
                   "usage: bench_floor [--mode NAME]... [--layout stored|exact] [--tics N] "
                   "[--runs R] [--settle SECONDS] [FERRO]\n");
      return 2;
    }
  }
  if (o.ferro.empty()) o.ferro = FerroBinary();
  if (layouts.empty()) layouts = {true, false};
  o.strace = HaveStrace();
  if (!o.strace) std::printf("(strace not installed: no system-call counts)\n");
  bool any = false;
  for (const Mode& m : kModes) {
    if (!modes.empty() && std::find(modes.begin(), modes.end(), m.name) == modes.end()) continue;
    for (bool as_stored : layouts) {
      o.as_stored = as_stored;
      std::printf("[%s layout] ", as_stored ? "stored" : "exact");
      m.run(o);
    }
    any = true;
  }
  if (!any) {
    std::fprintf(stderr, "no such mode\n");
    return 2;
  }
  return 0;
}
