// The real binkd (Debian's binkd) sends what a Ferro hub with the
// flow-file outbound queues: one binkd for Ferro's node polls a binkd for
// each downlink once, and the downlink's inbound then holds the file and
// its TIC byte for byte; the flow file is consumed and the TIC deleted
// whatever the node's kill-file type, the area's file staying in place. A
// node and a point of the main zone and a node of a second zone, on a node
// made from records and on one laid out as a sysop's. And a node that
// binkd holds busy waits for the next run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/sysop_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

constexpr const char* kPassword = "BINKPW";

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

bool Listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return up;
}

// One binkd with its directories and config under `root`.
struct Binkd {
  std::string root;
  std::string address;
  std::string outbound;  // its domain directory
  int port = 0;

  Binkd(std::string dir, std::string own, std::string bso_root, uint16_t default_zone)
      : root(std::move(dir)),
        address(std::move(own)),
        outbound(std::move(bso_root)),
        port(FreePort()) {
    for (const char* d : {"in", "insecure", "tmp"}) MakeDirs(root + "/" + d);
    MakeDirs(outbound);
    config = "domain fidonet " + outbound + " " + std::to_string(default_zone) + "\n";
    config += "address " + address + "@fidonet\n";
    config += "sysname \"test\"\nsysop \"test\"\nlocation \"test\"\nnodeinfo 115200,TCP,BINKP\n";
    config += "bindaddr 127.0.0.1\niport " + std::to_string(port) + "\n";
    config += "inbound " + root + "/in\ninbound-nonsecure " + root + "/insecure\n";
    config += "temp-inbound " + root + "/tmp\nlog " + root + "/binkd.log\nloglevel 6\n";
  }
  // A node it knows: by its port on 127.0.0.1, or "-" for one that calls.
  void Knows(const std::string& node, const std::string& where) {
    config += "node " + node + "@fidonet " + where + " " + kPassword + "\n";
  }
  std::string Config() const {
    WriteFileBytes(root + "/binkd.cfg", config);
    return root + "/binkd.cfg";
  }
  std::string Log() const { return ReadFileBytes(root + "/binkd.log"); }
  std::string config;
};

// A binkd serving until the object goes, ended by its process id whatever
// the test does.
class RunningBinkd {
 public:
  explicit RunningBinkd(const Binkd& b) : port_(b.port) {
    std::string cfg = b.Config();
    std::string out = b.root + "/stdout";
    pid_ = fork();
    if (pid_ == 0) {
      freopen(out.c_str(), "w", stdout);
      freopen(out.c_str(), "a", stderr);
      execlp("binkd", "binkd", "-s", cfg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !Listening(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~RunningBinkd() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  RunningBinkd(const RunningBinkd&) = delete;
  RunningBinkd& operator=(const RunningBinkd&) = delete;
  bool up() const { return pid_ > 0 && Listening(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The node's binkd calls each of these once and ends when all is done.
int PollOnce(const Binkd& node, const std::vector<std::string>& addresses) {
  std::string command = "timeout 60 binkd -p";
  for (const std::string& a : addresses) command += " -P " + a;
  command += " '" + node.Config() + "' >'" + node.root + "/poll.out' 2>&1";
  return std::system(command.c_str());
}

struct Downlink {
  const char* address;
  uint16_t kill_file_type;
  const char* flow_file;  // under the node's binkd directory ("bso")
};

class BinkdPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v binkd >/dev/null"), 0)
        << "binkd is not installed (tools/setup.sh installs it)";
    for (const char* d : {"IN", "OUT", "PASS", "NETMAIL", "bso/out"}) MakeDirs(node.Sub(d));
    SystemConfig& c = node.config;
    c.MainAka = ParseAddress("2:250/1");
    c.InboundPath = node.Sub("IN") + "\\";
    c.OutboundPath = node.Sub("OUT") + "\\";
    c.NetmailPath = node.Sub("NETMAIL") + "\\";
    c.PassThroughPath = node.Sub("PASS") + "\\";
    c.LogFile = "FERRO.LOG";
    c.HubMode = true;
    node.nodes = {MakeNode("2:250/100", "UPPW")};
    Settings("");
  }

  void Settings(const std::string& more) {
    WriteFileBytes(node.Sub("ferro.toml"),
                   "[outbound]\nmode = \"bso\"\nroot = \"" + node.Sub("bso/out") + "\"\n" + more);
  }
  void Serve(const std::vector<Downlink>& downlinks) {
    AreaRecord area = MakeArea("FDNTEST", 0);
    area.UseAka = ParseAddress("2:250/1");
    for (size_t k = 0; k < downlinks.size(); ++k) {
      area.Downlinks[k] = ParseAddress(downlinks[k].address);
      NodeRecord n = MakeNode(downlinks[k].address, "DOWNPW");
      n.KillFileType = downlinks[k].kill_file_type;
      node.nodes.push_back(n);
    }
    node.areas = {area};
    node.WriteDataFiles();
  }
  void Arrive(const std::string& file) {
    WriteFileBytes(node.Sub("IN/" + file), "bytes of " + file);
    WriteFileBytes(
        node.Sub("IN/" + file.substr(0, file.find('.')) + ".TIC"),
        "Area FDNTEST\r\nFile " + file + "\r\nDesc A file\r\nFrom 2:250/100\r\nPw UPPW\r\n");
  }
  // The TICs Ferro wrote, by the downlink they are for.
  std::string TicFor(const std::string& address) {
    for (const std::string& name : ListDir(node.Sub("OUT"))) {
      std::string text = ReadFileBytes(node.Sub("OUT/" + name));
      if (text.find("\r\nTo " + address + "\r\n") != std::string::npos) return name;
    }
    return "";
  }
  Binkd NodeBinkd() { return Binkd(node.Sub("bso"), "2:250/1", node.Sub("bso/out"), 2); }

  TestNode node;
};

TEST_F(BinkdPeerTest, BinkdSendsFileAndTicToANodeAPointAndASecondZone) {
  const std::vector<Downlink> downlinks = {
      {"2:250/200", 1, "out/00fa00c8.flo"},
      {"2:250/1.7", 2, "out/00fa0001.pnt/00000007.flo"},
      {"1:229/426", 0, "out.001/00e501aa.flo"},
  };
  Serve(downlinks);
  Arrive("FIRST.ZIP");
  RunResult run = node.Run({});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty()) << "no attach message in the flow-file mode";
  const std::string area_file = node.Sub("PASS/FIRST.ZIP");
  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));

  std::vector<std::string> tics;
  for (const Downlink& d : downlinks) {
    SCOPED_TRACE(d.address);
    std::string tic = TicFor(d.address);
    ASSERT_FALSE(tic.empty());
    tics.push_back(ReadFileBytes(node.Sub("OUT/" + tic)));
    std::string flow = node.Sub("bso/") + d.flow_file;
    EXPECT_EQ(ReadFileBytes(flow), area_file + "\n^" + node.Sub("OUT/" + tic) + "\n");
    EXPECT_NE(log.find("Flow File       : " + flow), std::string::npos) << log;
  }

  Binkd ours = NodeBinkd();
  std::vector<Binkd> theirs;
  for (size_t k = 0; k < downlinks.size(); ++k) {
    theirs.emplace_back(node.Sub("peer" + std::to_string(k)), downlinks[k].address,
                        node.Sub("peer" + std::to_string(k) + "/out"), 2);
    theirs.back().Knows("2:250/1", "-");
    ours.Knows(downlinks[k].address, "127.0.0.1:" + std::to_string(theirs.back().port));
  }
  std::vector<std::string> addresses;
  {
    std::vector<std::unique_ptr<RunningBinkd>> running;
    for (const Binkd& b : theirs) {
      running.push_back(std::make_unique<RunningBinkd>(b));
      ASSERT_TRUE(running.back()->up()) << ReadFileBytes(b.root + "/stdout");
    }
    for (const Downlink& d : downlinks) addresses.push_back(d.address);
    ASSERT_EQ(PollOnce(ours, addresses), 0) << ReadFileBytes(ours.root + "/poll.out");
  }

  for (size_t k = 0; k < downlinks.size(); ++k) {
    const Downlink& d = downlinks[k];
    SCOPED_TRACE(d.address);
    std::string tic = TicFor(d.address);
    std::vector<std::string> got = ListDir(theirs[k].root + "/in");
    ASSERT_EQ(got.size(), 2u) << ours.Log();
    EXPECT_EQ(ReadFileBytes(theirs[k].root + "/in/FIRST.ZIP"), "bytes of FIRST.ZIP");
    std::string sent_tic = got[0] == "FIRST.ZIP" ? got[1] : got[0];
    EXPECT_EQ(ReadFileBytes(theirs[k].root + "/in/" + sent_tic), tics[k]);
    EXPECT_FALSE(HostFileExists(node.Sub("bso/") + d.flow_file)) << ours.Log();
    // Deleted (^) for every kill-file type: it was written for this
    // downlink alone.
    EXPECT_FALSE(HostFileExists(node.Sub("OUT/" + sent_tic)));
  }
  EXPECT_EQ(ListDir(node.Sub("OUT")), std::vector<std::string>{}) << "no sent TIC piles up";
  EXPECT_EQ(ReadFileBytes(area_file), "bytes of FIRST.ZIP");
}

// binkd holds a node (its .bsy, as during a session with it): the free
// node gets its lines, the busy one is waited for the set time, left in
// the journal and the run ends 69, naming the stale flag when it is old;
// once binkd lets go, the next run appends the lines and binkd sends them.
TEST_F(BinkdPeerTest, ABusyNodeWaitsForTheNextRun) {
  Settings("busy_wait_seconds = 1\nstale_busy_minutes = 60\n");
  Serve({{"2:250/200", 1, "out/00fa00c8.flo"}, {"2:250/300", 0, "out/00fa012c.flo"}});
  const std::string busy = node.Sub("bso/out/00fa00c8.bsy");
  WriteFileBytes(busy, "12345\n");
  // Left two hours ago.
  struct timeval then[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimes(busy.c_str(), then), 0);
  Arrive("FIRST.ZIP");

  RunResult waiting = node.Run({});
  EXPECT_EQ(waiting.exit_code, 69) << waiting.out;
  EXPECT_NE(waiting.out.find("Left for Next Run"), std::string::npos) << waiting.out;
  EXPECT_FALSE(HostFileExists(node.Sub("bso/out/00fa00c8.flo")));
  const std::string free_node = ReadFileBytes(node.Sub("bso/out/00fa012c.flo"));
  EXPECT_FALSE(free_node.empty()) << "a free node does not wait for a busy one";
  EXPECT_TRUE(HostFileExists(busy)) << "another program's flag is never removed";
  std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
  EXPECT_NE(log.find("Stale Busy Flag : " + busy), std::string::npos) << log;
  EXPECT_FALSE(ListDir(node.Sub("JOURNAL")).empty());

  ::unlink(busy.c_str());
  RunResult next = node.Run({});
  ASSERT_EQ(next.exit_code, 0) << next.out;
  EXPECT_NE(next.out.find("Resuming"), std::string::npos) << next.out;
  EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
  const std::string tic = TicFor("2:250/200");
  EXPECT_EQ(ReadFileBytes(node.Sub("bso/out/00fa00c8.flo")),
            node.Sub("PASS/FIRST.ZIP") + "\n^" + node.Sub("OUT/" + tic) + "\n");
  EXPECT_EQ(ReadFileBytes(node.Sub("bso/out/00fa012c.flo")), free_node);

  Binkd ours = NodeBinkd();
  Binkd theirs(node.Sub("peer"), "2:250/200", node.Sub("peer/out"), 2);
  theirs.Knows("2:250/1", "-");
  ours.Knows("2:250/200", "127.0.0.1:" + std::to_string(theirs.port));
  std::string tic_bytes = ReadFileBytes(node.Sub("OUT/" + tic));
  {
    RunningBinkd running(theirs);
    ASSERT_TRUE(running.up()) << ReadFileBytes(theirs.root + "/stdout");
    ASSERT_EQ(PollOnce(ours, {"2:250/200"}), 0) << ReadFileBytes(ours.root + "/poll.out");
  }
  EXPECT_EQ(ReadFileBytes(theirs.root + "/in/FIRST.ZIP"), "bytes of FIRST.ZIP") << ours.Log();
  EXPECT_EQ(ReadFileBytes(theirs.root + "/in/" + tic), tic_bytes);
  EXPECT_FALSE(HostFileExists(node.Sub("bso/out/00fa00c8.flo")));
}

// A hatch (SEND) appends at once, and binkd sends the hatched file and its
// TIC; the hatched file stays where it is.
TEST_F(BinkdPeerTest, AHatchedFileGoesOutThroughBinkd) {
  Serve({{"2:250/200", 2, "out/00fa00c8.flo"}});
  WriteFileBytes(node.Sub("NEW.ZIP"), "a new file");
  RunResult run =
      node.Run({"SEND", "/F" + node.Sub("NEW.ZIP"), "-aFDNTEST", "/DNew", "/S2:250/200"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::string tic = TicFor("2:250/200");
  ASSERT_FALSE(tic.empty()) << run.out;
  const std::string tic_bytes = ReadFileBytes(node.Sub("OUT/" + tic));
  EXPECT_EQ(ReadFileBytes(node.Sub("bso/out/00fa00c8.flo")),
            node.Sub("NEW.ZIP") + "\n^" + node.Sub("OUT/" + tic) + "\n");
  EXPECT_TRUE(ListDir(node.Sub("NETMAIL")).empty());

  Binkd ours = NodeBinkd();
  Binkd theirs(node.Sub("peer"), "2:250/200", node.Sub("peer/out"), 2);
  theirs.Knows("2:250/1", "-");
  ours.Knows("2:250/200", "127.0.0.1:" + std::to_string(theirs.port));
  {
    RunningBinkd running(theirs);
    ASSERT_TRUE(running.up()) << ReadFileBytes(theirs.root + "/stdout");
    ASSERT_EQ(PollOnce(ours, {"2:250/200"}), 0) << ReadFileBytes(ours.root + "/poll.out");
  }
  EXPECT_EQ(ReadFileBytes(theirs.root + "/in/NEW.ZIP"), "a new file") << ours.Log();
  EXPECT_EQ(ReadFileBytes(theirs.root + "/in/" + tic), tic_bytes);
  EXPECT_EQ(ReadFileBytes(node.Sub("NEW.ZIP")), "a new file");
  EXPECT_FALSE(HostFileExists(node.Sub("OUT/" + tic))) << "deleted after sending, not truncated";
}

// A flow file that cannot be appended (here a directory stands in its
// way) keeps the downlink in the journal; the others get their lines, and
// the next run delivers the one left.
TEST_F(BinkdPeerTest, AFlowFileThatCannotBeWrittenWaitsForTheNextRun) {
  Serve({{"2:250/200", 1, "out/00fa00c8.flo"}, {"2:250/300", 0, "out/00fa012c.flo"}});
  MakeDirs(node.Sub("bso/out/00fa00c8.flo"));
  Arrive("FIRST.ZIP");
  RunResult first = node.Run({});
  EXPECT_EQ(first.exit_code, 69) << first.out;
  EXPECT_NE(first.out.find("Left for Next Run: FIRST.TIC - not sent to 2:250/200: "),
            std::string::npos)
      << first.out;
  EXPECT_FALSE(HostFileExists(node.Sub("bso/out/00fa00c8.bsy")));
  const std::string other = ReadFileBytes(node.Sub("bso/out/00fa012c.flo"));
  EXPECT_EQ(other,
            node.Sub("PASS/FIRST.ZIP") + "\n^" + node.Sub("OUT/" + TicFor("2:250/300")) + "\n");

  ::rmdir(node.Sub("bso/out/00fa00c8.flo").c_str());
  RunResult next = node.Run({});
  ASSERT_EQ(next.exit_code, 0) << next.out;
  EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
  EXPECT_EQ(ReadFileBytes(node.Sub("bso/out/00fa00c8.flo")),
            node.Sub("PASS/FIRST.ZIP") + "\n^" + node.Sub("OUT/" + TicFor("2:250/200")) + "\n");
  EXPECT_EQ(ReadFileBytes(node.Sub("bso/out/00fa012c.flo")), other) << "no line twice";
}

// Flags in the outbound: one a killed Ferro run left (it names a process
// that has ended) is removed with a log line; binkd's stays.
TEST_F(BinkdPeerTest, OnlyTheBusyFlagOfAKilledRunIsRemoved) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  Settings("busy_wait_seconds = 0\n");
  Serve({{"2:250/200", 1, "out/00fa00c8.flo"}, {"2:250/300", 0, "out/00fa012c.flo"}});
  const std::string ours = node.Sub("bso/out/00fa00c8.bsy");
  const std::string binkds = node.Sub("bso/out/00fa012c.bsy");
  WriteFileBytes(ours, "ferro " + std::to_string(child) + "\n");
  WriteFileBytes(binkds, std::to_string(child) + "\n");
  Arrive("FIRST.ZIP");
  RunResult run = node.Run({});
  EXPECT_EQ(run.exit_code, 69) << run.out;
  EXPECT_TRUE(HostFileExists(node.Sub("bso/out/00fa00c8.flo")));
  EXPECT_FALSE(HostFileExists(ours));
  EXPECT_TRUE(HostFileExists(binkds));
  EXPECT_NE(ReadFileBytes(node.Sub("FERRO.LOG")).find("Removed Busy Flag : " + ours),
            std::string::npos);
}

// A used downlink slot with net 0 names no flow file: refused with a line,
// for good; the others are sent.
TEST_F(BinkdPeerTest, ADownlinkWithNetZeroIsRefused) {
  Serve({{"2:0/5", 0, ""}, {"2:250/300", 0, "out/00fa012c.flo"}});
  Arrive("FIRST.ZIP");
  RunResult run = node.Run({});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find("Not Sent        : 2:0/5 - an address with net 0 has no flow file"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(HostFileExists(node.Sub("bso/out/00fa012c.flo")));
  EXPECT_TRUE(ListDir(node.Sub("JOURNAL")).empty());
  EXPECT_EQ(TicFor("2:0/5"), "");
}

// An outbound root Ferro cannot use stops the run before any TIC.
TEST_F(BinkdPeerTest, AnUnusableRootStopsTheRunBeforeAnyTic) {
  Serve({{"2:250/200", 1, "out/00fa00c8.flo"}});
  WriteFileBytes(node.Sub("a_file"), "");
  const struct {
    std::string root;
    std::string line;
  } cases[] = {
      {node.Sub("nowhere"), "Outbound Root Not Usable : " + node.Sub("nowhere") + " - not found"},
      {node.Sub("a_file"), "Outbound Root Not Usable : " + node.Sub("a_file") + " - not found"},
  };
  Arrive("FIRST.ZIP");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    WriteFileBytes(node.Sub("ferro.toml"),
                   "[outbound]\nmode = \"bso\"\nroot = \"" + c.root + "\"\n");
    RunResult run = node.Run({});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_TRUE(HostFileExists(node.Sub("IN/FIRST.TIC")));
    EXPECT_TRUE(HostFileExists(node.Sub("IN/FIRST.ZIP")));
  }
}

// A node laid out as a sysop's (data files from `ferrocfg import`, whose
// nodes have no kill-file type; directories as typed into ferrocfg; ferro
// as the service user) with binkd's outbound: after one session with each
// downlink, every TIC sent is gone from the outbound and the file is
// still where it was, for a forwarded file and a hatched one alike.
class SysopNodeBinkd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v binkd >/dev/null"), 0)
        << "binkd is not installed (tools/setup.sh installs it)";
    node.Import();
    MakeDirs(node.Sub("binkd/outbound"));
    node.WriteSettings("[outbound]\nmode = \"bso\"\nroot = \"" + node.Sub("binkd/outbound") +
                       "\"\n");
  }
  std::vector<std::string> TicsInOutbound() const { return ListDir(node.Sub("out")); }

  // One session from our binkd with each of `downlinks`; answers what each
  // one's inbound got, in that order.
  std::vector<std::vector<std::string>> Session(const std::vector<std::string>& downlinks) {
    Binkd ours(node.Sub("binkd"), "2:250/1", node.Sub("binkd/outbound"), 2);
    std::vector<Binkd> theirs;
    for (size_t k = 0; k < downlinks.size(); ++k) {
      const std::string root = node.Sub("peer" + std::to_string(k));
      theirs.emplace_back(root, downlinks[k], root + "/out", 2);
      theirs.back().Knows("2:250/1", "-");
      ours.Knows(downlinks[k], "127.0.0.1:" + std::to_string(theirs.back().port));
    }
    {
      std::vector<std::unique_ptr<RunningBinkd>> running;
      for (const Binkd& b : theirs) {
        running.push_back(std::make_unique<RunningBinkd>(b));
        if (!running.back()->up()) ADD_FAILURE() << ReadFileBytes(b.root + "/stdout");
      }
      EXPECT_EQ(PollOnce(ours, downlinks), 0) << ReadFileBytes(ours.root + "/poll.out");
    }
    std::vector<std::vector<std::string>> got;
    for (const Binkd& b : theirs) got.push_back(ListDir(b.root + "/in"));
    log = ours.Log();
    return got;
  }

  SysopNode node;
  std::string log;  // our binkd's
};

TEST_F(SysopNodeBinkd, ForwardedTicsAreDeletedOnceSentAndTheAreaKeepsItsFile) {
  node.Tic("A.TIC",
           {"Area FDNTEST", "File UPLOAD.TXT", "Desc An upload", "From 2:250/100",
            "Origin 2:250/100", "Pw UPLINK", "Seenby 2:250/100"},
           "UPLOAD.TXT", "upload bytes");
  RunResult run = node.Run();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string area_file = node.util().file_path + "/UPLOAD.TXT";
  ASSERT_EQ(TicsInOutbound().size(), 2u) << run.out;
  for (const char* flow : {"binkd/outbound/00fa0007.flo", "binkd/outbound/00fa0008.flo"}) {
    SCOPED_TRACE(flow);
    const std::string lines = ReadFileBytes(node.Sub(flow));
    EXPECT_EQ(lines.find(area_file + "\n^" + node.Sub("out/")), 0u) << lines;
  }

  std::vector<std::vector<std::string>> got = Session({"2:250/7", "2:250/8"});
  for (const std::vector<std::string>& in : got) {
    ASSERT_EQ(in.size(), 2u) << log;
    EXPECT_TRUE(in[0] == "UPLOAD.TXT" || in[1] == "UPLOAD.TXT") << log;
  }
  EXPECT_EQ(TicsInOutbound(), std::vector<std::string>{}) << log;
  EXPECT_EQ(ReadFileBytes(area_file), "upload bytes");
  EXPECT_FALSE(HostFileExists(node.Sub("binkd/outbound/00fa0007.flo")));
}

TEST_F(SysopNodeBinkd, AHatchedFilesTicIsDeletedOnceSentAndTheFileStays) {
  const std::string hatched = node.util().file_path + "/NEW.TXT";
  WriteFileBytes(hatched, "a new file");
  RunResult run = node.Run({"SEND", "/F" + hatched, "-aFDNTEST", "/DNew", "/S2:250/7"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  ASSERT_EQ(TicsInOutbound().size(), 1u) << run.out;
  const std::string tic = TicsInOutbound()[0];
  EXPECT_EQ(ReadFileBytes(node.Sub("binkd/outbound/00fa0007.flo")),
            hatched + "\n^" + node.Sub("out/" + tic) + "\n");

  std::vector<std::vector<std::string>> got = Session({"2:250/7"});
  EXPECT_EQ(got[0], (std::vector<std::string>{"NEW.TXT", tic})) << log;
  EXPECT_EQ(TicsInOutbound(), std::vector<std::string>{}) << log;
  EXPECT_EQ(ReadFileBytes(hatched), "a new file");
}

}  // namespace
