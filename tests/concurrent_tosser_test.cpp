// Another program storing netmail into the same directory while ferro
// runs: a tosser that takes the next number every 3 ms, as a real second
// process, over 10,000 messages waiting. Every reply and attach ferro
// writes must land under a number of its own, however often the tosser
// takes the one it chose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "common/little_endian.h"
#include "common/text.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

constexpr int kWaiting = 10000;

// A stored message: `from` to `to` at 2:250/1 from 2:250/7, with that text.
std::string Message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& text) {
  uint8_t h[190] = {};
  auto put = [&](size_t at, const std::string& t) {
    t.copy(reinterpret_cast<char*>(h + at), t.size());
  };
  put(0, from);
  put(36, to);
  put(72, subject);
  le::PutU16(h, 166, 1);    // destination node
  le::PutU16(h, 168, 7);    // origin node
  le::PutU16(h, 172, 250);  // origin net
  le::PutU16(h, 174, 250);  // destination net
  return std::string(reinterpret_cast<const char*>(h), sizeof h) + "\x01INTL 2:250/1 2:250/7\r" +
         text + std::string(1, '\0');
}

// Stores a message under `number` the way a tosser does: created only when
// no file of that name is there.
bool StoreNew(const std::string& dir, int number, const std::string& bytes) {
  const std::string path = dir + "/" + std::to_string(number) + ".msg";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  bool whole = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  return whole;
}

// The tosser: from the number after the last one waiting, one message every
// 3 ms, passing over numbers someone else took, until it is stopped.
class Tosser {
 public:
  explicit Tosser(const std::string& dir) {
    pid_ = fork();
    if (pid_ != 0) return;
    const std::string bytes = Message("Tosser", "Sysop", "tossed", "A tossed message");
    const timespec pause{0, 3'000'000};
    for (int n = kWaiting + 2; n < 32000; ++n) {
      if (!StoreNew(dir, n, bytes)) continue;
      nanosleep(&pause, nullptr);
    }
    _exit(0);
  }
  ~Tosser() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

class ConcurrentTosser : public testing::Test {
 protected:
  void SetUp() override {
    node.Import();
    for (int n = 2; n < kWaiting + 2; ++n)
      ASSERT_TRUE(StoreNew(netmail(), n, Message("Tosser", "Sysop", "waiting", "Waiting")));
  }
  std::string netmail() const { return node.Sub("netmail"); }

  // The messages of the netmail directory whose subject satisfies `which`.
  template <typename Which>
  std::vector<std::string> Subjects(Which which) const {
    std::vector<std::string> found;
    for (const std::string& name : ListDir(netmail())) {
      std::string bytes = ReadFileBytes(netmail() + "/" + name);
      if (bytes.size() < 190) continue;
      std::string subject = bytes.substr(72, 72);
      subject = subject.substr(0, subject.find('\0'));
      const std::string from = bytes.substr(0, bytes.find('\0'));
      if (which(from, subject)) found.push_back(subject);
    }
    return found;
  }
  std::vector<std::string> Attaches() const {
    return Subjects([](const std::string& from, const std::string&) { return from == "Ferro"; });
  }

  SysopNode node;
};

TEST_F(ConcurrentTosser, EveryRobotRequestIsAnsweredAndDeleted) {
  constexpr int kRequests = 25;
  for (int i = 0; i < kRequests; ++i)
    ASSERT_TRUE(
        StoreNew(netmail(), kWaiting + 2 + i, Message("Some Sysop", "FERRO", "DOWN7", "%QUERY\r")));
  Tosser tosser(netmail());
  RunResult r = node.Run({"ALLFIX", "MGR"});
  tosser.Stop();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "Error Saving")) << r.out;
  std::vector<std::string> replies = Subjects([](const std::string&, const std::string& subject) {
    return subject == "Request Compliance";
  });
  EXPECT_EQ(replies.size(), size_t(kRequests)) << "replies lost to the tosser";
  std::vector<std::string> requests =
      Subjects([](const std::string&, const std::string& subject) { return subject == "DOWN7"; });
  EXPECT_TRUE(requests.empty()) << requests.size() << " requests left";
}

TEST_F(ConcurrentTosser, EveryHatchedFileAndTicIsAttached) {
  constexpr int kDestinations = 25;
  std::string list;
  for (int i = 0; i < kDestinations; ++i) list += "2:250/" + std::to_string(200 + i) + "\r\n";
  WriteFileBytes(node.Sub("DEST.LST"), list);
  WriteFileBytes(node.Sub("ONE.TXT"), "the first file");
  WriteFileBytes(node.Sub("TWO.TXT"), "the second file");
  Tosser tosser(netmail());
  for (const char* file : {"/FONE.TXT", "/FTWO.TXT"}) {
    RunResult r = node.Run({"SEND", file, "-aFDNTEST", "/DA hatched file", "/S@DEST.LST"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(Has(r.out, "Error Saving")) << r.out;
  }
  tosser.Stop();
  std::vector<std::string> attaches = Attaches();
  int files = 0, tics = 0;
  for (const std::string& subject : attaches) {
    files += subject.ends_with("/ONE.TXT") || subject.ends_with("/TWO.TXT");
    tics += subject.ends_with(".TIC");
  }
  EXPECT_EQ(files, 2 * kDestinations) << "file attaches lost to the tosser";
  EXPECT_EQ(tics, 2 * kDestinations) << "TIC attaches lost to the tosser";
  // Every TIC in the outbound is attached.
  for (const std::string& tic : ListDir(node.Sub("out"))) {
    bool attached = false;
    for (const std::string& subject : attaches) attached |= subject.ends_with("/" + tic);
    EXPECT_TRUE(attached) << tic << " waits in the outbound with no attach";
  }
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{});
}

TEST_F(ConcurrentTosser, EveryImportIsForwardedToEachDownlink) {
  constexpr int kTics = 10;
  for (int i = 0; i < kTics; ++i) {
    const std::string file = "UP" + std::to_string(i) + ".TXT";
    node.Tic("UP" + std::to_string(i) + ".TIC",
             {"Area FDNTEST", "File " + file, "Desc An upload", "From 2:250/100",
              "Origin 2:250/100", "Crc 1A2B3C4D", "Pw UPLINK",
              "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC", "Seenby 2:250/100"},
             file, "upload " + std::to_string(i));
  }
  Tosser tosser(netmail());
  RunResult r = node.Run();
  tosser.Stop();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "Error Saving")) << r.out;
  // Two downlinks, a file attach and a TIC attach each.
  EXPECT_EQ(Attaches().size(), size_t(4 * kTics));
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{});
}

}  // namespace
