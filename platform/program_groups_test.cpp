#include "platform/program_groups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_runner.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Gone or a zombie: nothing of it runs any more.
bool ProcessEnded(const std::string& pid_text) {
  std::ifstream stat("/proc/" + pid_text + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out + "\n";
}

// The record as a killed run leaves it, changed before the next run reads it.
struct RecordCase {
  const char* name;
  void (*change)(std::vector<std::string>* fields);  // group session start uid boot
  bool stopped;
};

const RecordCase kRecordCases[] = {
    {"AsRecorded", [](std::vector<std::string>*) {}, true},
    // The process id went to another program since: its leader started later.
    {"LeaderStartedAtAnotherTime",
     [](std::vector<std::string>* f) { (*f)[2] = std::to_string(std::stoull((*f)[2]) + 1); },
     false},
    {"AnotherSession",
     [](std::vector<std::string>* f) { (*f)[1] = std::to_string(std::stol((*f)[1]) + 1); }, false},
    {"AnotherUser",
     [](std::vector<std::string>* f) { (*f)[3] = std::to_string(std::stoul((*f)[3]) + 1); }, false},
    {"AnotherBoot", [](std::vector<std::string>* f) { (*f)[4] = "another-boot"; }, false},
    {"LineCutShort", [](std::vector<std::string>* f) { f->resize(3); }, false},
};

class RecordedGroup : public testing::TestWithParam<RecordCase> {
 protected:
  void SetUp() override {
    char buf[4096];
    old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(chdir(tmp_.path().c_str()), 0);
  }
  void TearDown() override {
    for (const char* f : {"SH.PID", "BG.PID"}) {
      std::string pid = Trimmed(ReadFileBytes(tmp_.Sub(f)));
      if (!pid.empty()) kill(pid_t(std::stol(pid)), SIGKILL);
    }
    (void)chdir(old_cwd_.c_str());
  }
  TempDir tmp_;
  std::string old_cwd_;
};

// A run starts a program that starts another and is killed (SIGKILL, so it
// stops nothing); the next run reads the record it left.
TEST_P(RecordedGroup, TheNextRunStopsOnlyTheGroupThatIsStillTheOneRecorded) {
  const std::string script = tmp_.Sub("SLEEPER");
  WriteFileBytes(script, "#!/bin/sh\nsleep 30 &\necho $! > BG.PID\necho $$ > SH.PID\nwait\n");
  chmod(script.c_str(), 0755);
  pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    dos::RecordProgramGroupsIn(tmp_.path());
    (void)dos::RunProgram(script, "", dos::kSwapAll);
    _exit(0);
  }
  // The record is written once the program has started; under load the
  // program may be quicker.
  for (int i = 0;
       i < 1000 && !(HostFileExists(tmp_.Sub("SH.PID")) && HostFileExists(tmp_.Sub("BG.PID")) &&
                     !ReadFileBytes(tmp_.Sub("FERRO.PGS")).empty());
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(run, SIGKILL);
  ASSERT_EQ(waitpid(run, nullptr, 0), run);
  const std::string leader = Trimmed(ReadFileBytes(tmp_.Sub("SH.PID")));
  const std::string member = Trimmed(ReadFileBytes(tmp_.Sub("BG.PID")));
  ASSERT_FALSE(ProcessEnded(leader)) << "the program outlives the killed run";

  std::vector<std::string> fields = Words(ReadFileBytes(tmp_.Sub("FERRO.PGS")));
  ASSERT_EQ(fields.size(), 5u) << ReadFileBytes(tmp_.Sub("FERRO.PGS"));
  EXPECT_EQ(fields[0], leader);
  GetParam().change(&fields);
  WriteFileBytes(tmp_.Sub("FERRO.PGS"), Joined(fields));

  EXPECT_EQ(dos::StopRecordedProgramGroups(tmp_.path()), GetParam().stopped ? 1 : 0);
  // Stopped means ended before the call answers: no waiting here.
  EXPECT_EQ(ProcessEnded(leader), GetParam().stopped);
  EXPECT_EQ(ProcessEnded(member), GetParam().stopped);
  EXPECT_EQ(dos::GroupHasLiveMembers(pid_t(std::stol(leader))), !GetParam().stopped);
  EXPECT_FALSE(HostFileExists(tmp_.Sub("FERRO.PGS"))) << "the record is read once";
}

INSTANTIATE_TEST_SUITE_P(Records, RecordedGroup, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& tested) {
                           return std::string(tested.param.name);
                         });

TEST(ProgramGroupRecord, NoRecordStopsNothing) {
  TempDir tmp;
  EXPECT_EQ(dos::StopRecordedProgramGroups(tmp.path()), 0);
  WriteFileBytes(tmp.Sub("FERRO.PGS"), "");
  EXPECT_EQ(dos::StopRecordedProgramGroups(tmp.path()), 0);
}

}  // namespace
