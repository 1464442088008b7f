#include "platform/program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/program_groups.h"
#include "tools/node_kit/temp_node.h"

namespace {

// Each test runs in a fresh directory with its own PATH and COMSPEC; the
// runner forgets its command processor and notice hook between tests.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    Save("PATH", &old_path_);
    Save("COMSPEC", &old_comspec_);
    Save("FERRO_DRIVE_D", &old_drive_);
    ASSERT_EQ(chdir(tmp_.path().c_str()), 0);
    MakeDirs(tmp_.Sub("bin1"));
    MakeDirs(tmp_.Sub("bin2"));
    setenv("PATH", (tmp_.Sub("bin1") + ":" + tmp_.Sub("bin2") + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("COMSPEC");
    dos::ResetCommandProcessor();
    dos::SetExecNotice(nullptr);
  }
  void TearDown() override {
    dos::SetExecNotice(nullptr);
    dos::ResetCommandProcessor();
    Restore("PATH", old_path_);
    Restore("COMSPEC", old_comspec_);
    Restore("FERRO_DRIVE_D", old_drive_);
    (void)chdir(old_cwd_.c_str());
  }

  // An executable shell script at `relative` doing `body`.
  std::string Script(const std::string& relative, const std::string& body) {
    std::string path = tmp_.Sub(relative);
    WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  static void Save(const char* name, std::string* out) {
    const char* v = getenv(name);
    *out = v ? std::string(1, '=') + v : std::string();
  }
  static void Restore(const char* name, const std::string& saved) {
    if (saved.empty())
      unsetenv(name);
    else
      setenv(name, saved.c_str() + 1, 1);
  }

  TempDir tmp_;
  std::string old_cwd_, old_path_, old_comspec_, old_drive_;
};

std::string Resolved(const std::string& name, int* kind) {
  std::string n = name;
  Result<dos::ProgramKind> resolved = dos::ResolveProgram(&n);
  *kind = resolved ? int(*resolved) : -int(resolved.error().run->code());
  return n;
}

TEST_F(RunnerTest, SearchesCurrentDirectoryThenPathInOrder) {
  Script("bin2/PKUNZIP.EXE", "exit 0");
  int kind = 0;
  EXPECT_EQ(Resolved("pkunzip", &kind), tmp_.Sub("bin2") + "/PKUNZIP.EXE");
  EXPECT_EQ(kind, dos::kProgram);

  Script("bin1/pkunzip", "exit 0");  // an earlier PATH directory wins
  EXPECT_EQ(Resolved("PKUNZIP", &kind), tmp_.Sub("bin1") + "/pkunzip");

  Script("PKUNZIP.COM", "exit 0");  // the current directory comes first
  EXPECT_EQ(Resolved("PKUNZIP", &kind), "PKUNZIP.COM");
  EXPECT_EQ(kind, dos::kProgram);
}

TEST_F(RunnerTest, TriesComThenExeThenBatWithinOneDirectory) {
  Script("bin1/SCAN.BAT", "exit 0");
  int kind = 0;
  EXPECT_EQ(Resolved("SCAN", &kind), tmp_.Sub("bin1") + "/SCAN.BAT");
  EXPECT_EQ(kind, dos::kBatchFile);
  Script("bin1/SCAN.EXE", "exit 0");
  EXPECT_EQ(Resolved("SCAN", &kind), tmp_.Sub("bin1") + "/SCAN.EXE");
  Script("bin1/SCAN.COM", "exit 0");
  EXPECT_EQ(Resolved("SCAN", &kind), tmp_.Sub("bin1") + "/SCAN.COM");
}

TEST_F(RunnerTest, ANamedDirectoryIsTheOnlyPlaceSearched) {
  MakeDirs(tmp_.Sub("d/UTIL"));
  setenv("FERRO_DRIVE_D", tmp_.Sub("d").c_str(), 1);
  Script("bin1/PKZIP", "exit 0");
  int kind = 0;
  EXPECT_EQ(Resolved("D:\\UTIL\\PKZIP", &kind), "D:\\UTIL\\PKZIP");
  EXPECT_EQ(kind, -int(dos::kRunNotFound));  // not in D:\UTIL, and PATH is not searched
  Script("d/UTIL/PKZIP.EXE", "exit 0");
  EXPECT_EQ(Resolved("D:\\UTIL\\PKZIP", &kind), "D:\\UTIL\\PKZIP.EXE");
  EXPECT_EQ(kind, dos::kProgram);
}

TEST_F(RunnerTest, ResolutionFailuresAreResultNumbers) {
  Script("bin1/NOTEXEC", "exit 0");
  chmod(tmp_.Sub("bin1/NOTEXEC").c_str(), 0644);
  struct Case {
    const char* name;
    uint16_t result;
  } cases[] = {
      {"NOSUCH", 512},
      {"NOTEXEC", 512},         // not executable: not a program
      {"MISSING\\PKZIP", 514},  // the directory does not exist
      {"PK*", 515},
      {"bin1\\", 515},     // no file name
      {"Q:\\PKZIP", 516},  // drive Q is not mapped
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos::RunProgram(c.name, "", dos::kSwapAll).code(), c.result) << c.name;
}

TEST_F(RunnerTest, ExitCodesAndSignals) {
  Script("bin1/ONE", "exit 1");
  Script("bin1/BIG", "exit 255");
  Script("bin1/KILLED", "kill -TERM $$");
  EXPECT_EQ(dos::RunProgram("ONE", "", dos::kSwapAll).code(), 1);
  EXPECT_EQ(dos::RunProgram("BIG", "", dos::kSwapAll).code(), 255);
  EXPECT_EQ(dos::RunProgram("KILLED", "", dos::kSwapAll).code(), 256 + 15);
}

// The end of what a program wrote is kept for the caller and still
// reaches ferro's own output; a redirected stream is the file's alone.
TEST_F(RunnerTest, KeptOutputIsTheEndOfEachStreamAndStillReachesOurOwn) {
  Script("bin1/TALK",
         "i=0; while [ $i -lt 2000 ]; do echo \"line $i\"; i=$((i+1)); done\n"
         "echo 'it went wrong' >&2\nexit 2");
  const std::string ours = tmp_.Sub("ours.txt");
  int saved = dup(1);
  int file = open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  close(file);
  dos::ProgramOutput kept;
  dos::ProgramRun run = dos::RunProgram("TALK", "", dos::kSwapAll, dos::ProgramLimits(), &kept);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(run.code(), 2);
  EXPECT_EQ(kept.standard_error, "it went wrong\n");
  ASSERT_EQ(kept.standard_output.size(), dos::ProgramOutput::kKeptBytes);
  EXPECT_TRUE(kept.standard_output.ends_with("line 1998\nline 1999\n"));
  const std::string all = ReadFileBytes(ours);
  EXPECT_EQ(all.substr(0, 14), "line 0\nline 1\n");
  EXPECT_TRUE(all.ends_with(kept.standard_output));

  EXPECT_EQ(dos::RunProgram("TALK", ">OUT.TXT", dos::kSwapAll, dos::ProgramLimits(), &kept).code(),
            2);
  EXPECT_EQ(kept.standard_output, "");
  EXPECT_EQ(kept.standard_error, "it went wrong\n");
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("OUT.TXT")).substr(0, 14), "line 0\nline 1\n");
}

TEST_F(RunnerTest, AChildDoesNotInheritIgnoredSigpipe) {
  // ferro ignores SIGPIPE for itself; a child's pipelines need the default.
  Script("bin1/SIGS", "grep SigIgn /proc/$$/status");
  void (*old)(int) = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(dos::RunProgram("SIGS", ">SIGS.TXT", dos::kSwapAll).code(), 0);
  signal(SIGPIPE, old);
  std::string line = ReadFileBytes(tmp_.Sub("SIGS.TXT"));
  ASSERT_EQ(line.substr(0, 7), "SigIgn:");
  unsigned long long mask = std::stoull(line.substr(8), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(RunnerTest, AProgramThatCannotStartIsAStartFailure) {
  std::string bad = tmp_.Sub("bin1/BADFMT");
  WriteFileBytes(bad,
                 "\x7f"
                 "ELF garbage");
  chmod(bad.c_str(), 0755);
  EXPECT_EQ(dos::RunProgram("BADFMT", "", dos::kSwapAll).code(), 768 + 11);
}

TEST_F(RunnerTest, ArgumentsArriveOneByOneAndRedirectionsAreHonoured) {
  Script("bin1/ECHOARGS", "for a in \"$@\"; do echo \"[$a]\"; done; cat");
  WriteFileBytes(tmp_.Sub("FERRO.CMT"), "comment\n");
  MakeDirs(tmp_.Sub("WORK"));
  WriteFileBytes(tmp_.Sub("WORK/a b;x.txt"), "");
  uint16_t r =
      dos::RunProgram("ECHOARGS", "-o .\\GAME.ZIP WORK\\*.* < FERRO.CMT >OUT.TXT", dos::kSwapAll)
          .code();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("OUT.TXT")), "[-o]\n[./GAME.ZIP]\n[WORK/a b;x.txt]\ncomment\n");
  // Appending, and standard error.
  Script("bin1/NOISY", "echo out; echo err >&2");
  EXPECT_EQ(dos::RunProgram("NOISY", ">>OUT.TXT >&ERR.TXT", dos::kSwapAll).code(), 0);
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("OUT.TXT")),
            "[-o]\n[./GAME.ZIP]\n[WORK/a b;x.txt]\ncomment\nout\n");
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("ERR.TXT")), "err\n");
}

TEST_F(RunnerTest, RedirectionFailures) {
  Script("bin1/OK", "exit 0");
  EXPECT_EQ(dos::RunProgram("OK", "A >", dos::kSwapAll).code(), 1536);
  EXPECT_EQ(dos::RunProgram("OK", ">X >Y", dos::kSwapAll).code(), 1536);
  EXPECT_EQ(dos::RunProgram("OK", "< NOFILE.TXT", dos::kSwapAll).code(), 1536 + 2);
}

TEST_F(RunnerTest, NoticeSeesResolvedNameAndFinalTextAndCanCancel) {
  Script("bin1/PKZIP", "touch RAN");
  dos::ExecNoticeInfo seen;
  uint16_t answer = 0;
  dos::SetExecNotice([&](const dos::ExecNoticeInfo& info) {
    seen = info;
    return answer;
  });
  EXPECT_EQ(dos::RunProgram("pkzip", "ABC.ZIP -z < FERRO.CMT", dos::kSwapFile).code(), 1536 + 2);
  WriteFileBytes(tmp_.Sub("FERRO.CMT"), "x");
  EXPECT_EQ(dos::RunProgram("pkzip", "ABC.ZIP -z < FERRO.CMT", dos::kSwapFile).code(), 0);
  EXPECT_EQ(seen.kind, dos::kProgram);
  EXPECT_EQ(seen.swap, dos::kSwapFile);
  EXPECT_EQ(seen.full_name, tmp_.Sub("bin1") + "/PKZIP");
  EXPECT_EQ(seen.parameters, "ABC.ZIP -z ");
  EXPECT_TRUE(HostFileExists(tmp_.Sub("RAN")));

  unlink(tmp_.Sub("RAN").c_str());
  answer = 7;
  EXPECT_EQ(dos::RunProgram("pkzip", "", dos::kSwapAll).code(), 7);
  EXPECT_FALSE(HostFileExists(tmp_.Sub("RAN")));
}

TEST_F(RunnerTest, BatchFilesRunThroughTheCommandProcessor) {
  std::string bat = tmp_.Sub("SCAN.BAT");
  WriteFileBytes(bat, "echo \"$1\" > SAW.TXT\nexit 4\n");  // readable is enough
  dos::ExecNoticeInfo seen;
  dos::SetExecNotice([&](const dos::ExecNoticeInfo& info) {
    seen = info;
    return 0;
  });
  EXPECT_EQ(dos::RunProgram("SCAN", "WORK\\", dos::kSwapFile).code(), 4);
  EXPECT_EQ(seen.kind, dos::kBatchFile);
  EXPECT_EQ(seen.full_name, "/bin/sh");
  EXPECT_EQ(seen.parameters, "SCAN.BAT WORK\\");
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("SAW.TXT")), "WORK/\n");
}

TEST_F(RunnerTest, ComspecGivesProcessorAndItsLeadingArguments) {
  MakeDirs(tmp_.Sub("d/DOS"));
  setenv("FERRO_DRIVE_D", tmp_.Sub("d").c_str(), 1);
  Script("d/DOS/COMMAND.COM", "exit 0");
  setenv("COMSPEC", "  D:\\DOS\\COMMAND.COM /E:1024", 1);
  EXPECT_EQ(dos::CommandProcessor().name, "D:\\DOS\\COMMAND.COM");
  EXPECT_EQ(dos::CommandProcessor().args, "/E:1024 ");

  // A host path keeps its slashes; its options start at the blank.
  dos::ResetCommandProcessor();
  setenv("COMSPEC", "/bin/sh -e", 1);
  EXPECT_EQ(dos::CommandProcessor().name, "/bin/sh");
  EXPECT_EQ(dos::CommandProcessor().args, "-e ");

  // A processor that is not there falls back to /bin/sh.
  dos::ResetCommandProcessor();
  setenv("COMSPEC", "C:\\NOWHERE\\COMMAND.COM", 1);
  EXPECT_EQ(dos::CommandProcessor().name, "/bin/sh");
  EXPECT_EQ(dos::CommandProcessor().args, "");
}

TEST_F(RunnerTest, AnEmptyProgramNameRunsNothing) {
  WriteFileBytes(tmp_.Sub("RUNME"), "touch RAN\n");
  EXPECT_EQ(dos::RunProgram("", "RUNME", dos::kSwapAll).code(), 512);
  EXPECT_FALSE(HostFileExists(tmp_.Sub("RAN")));
}

TEST_F(RunnerTest, PathEntriesMaySplitAtSemicolonsAndKeepDriveColons) {
  MakeDirs(tmp_.Sub("d/UTIL"));
  setenv("FERRO_DRIVE_D", tmp_.Sub("d").c_str(), 1);
  Script("d/UTIL/ARJ", "exit 3");
  setenv("PATH", ("/nonexistent;;D:\\UTIL:" + tmp_.Sub("bin1")).c_str(), 1);
  int kind = 0;
  EXPECT_EQ(Resolved("ARJ", &kind), "D:\\UTIL\\ARJ");
  EXPECT_EQ(dos::RunProgram("ARJ", "", dos::kSwapAll).code(), 3);
}

// True when the process is gone or only its zombie is left.
bool ProcessEnded(const std::string& pid_text) {
  std::ifstream stat("/proc/" + pid_text + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// A signal is delivered after kill() returns: a killed process may take a
// moment to end.
bool ProcessGone(const std::string& pid_text) {
  for (int i = 0; i < 500; ++i) {
    if (ProcessEnded(pid_text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A sleeper that starts a second sleeper of its own group and records both
// process ids; with `deaf` it (and so its child) ignores SIGTERM.
std::string SleeperBody(bool deaf) {
  return std::string(deaf ? "trap '' TERM\n" : "") +
         "sleep 30 &\necho $! > BG.PID\necho $$ > SH.PID\nwait\n";
}

TEST_F(RunnerTest, TheTimeLimitStopsTheWholeProcessGroup) {
  struct Case {
    const char* what;
    bool deaf;
  } cases[] = {{"hears SIGTERM", false}, {"ignores SIGTERM, so SIGKILL follows", true}};
  for (const Case& c : cases) {
    Script("bin1/SLEEPER", SleeperBody(c.deaf));
    dos::ProgramLimits limits;
    limits.seconds = 1;
    EXPECT_EQ(dos::RunProgram("SLEEPER", "", dos::kSwapAll, limits).code(), dos::kRunTimeLimit)
        << c.what;
    EXPECT_TRUE(ProcessGone(Trimmed(ReadFileBytes(tmp_.Sub("SH.PID"))))) << c.what;
    EXPECT_TRUE(ProcessGone(Trimmed(ReadFileBytes(tmp_.Sub("BG.PID"))))) << c.what;
  }
  EXPECT_TRUE(dos::StoppedAtLimit(dos::kRunTimeLimit));
  EXPECT_TRUE(dos::StoppedAtLimit(dos::kRunOutgrown));
  EXPECT_FALSE(dos::StoppedAtLimit(256 + 9));
}

TEST_F(RunnerTest, WithinItsBoundsAProgramAnswersItsExitCode) {
  Script("bin1/QUICK", "exit 3");
  dos::ProgramLimits limits;
  limits.seconds = 30;
  EXPECT_EQ(dos::RunProgram("QUICK", "", dos::kSwapAll, limits).code(), 3);
}

TEST_F(RunnerTest, AWatchedDirectoryThatGrowsTooMuchStopsTheProgram) {
  MakeDirs(tmp_.Sub("GROW"));
  // What lay there before the program started does not count.
  WriteFileBytes(tmp_.Sub("GROW/OLD.DAT"), std::string(3 << 20, 'o'));
  struct Case {
    const char* what;
    std::string body;
    uint16_t result;
  } cases[] = {
      {"writes without end", "while :; do head -c 65536 /dev/zero >> GROW/.hidden/BIG; done",
       dos::kRunOutgrown},
      {"writes 2 MB at once and ends", "head -c 2097152 /dev/zero > GROW/.hidden/BIG",
       dos::kRunOutgrown},
      {"writes 512 KB and ends", "head -c 524288 /dev/zero > GROW/.hidden/BIG; exit 4", 4},
  };
  for (const Case& c : cases) {
    MakeDirs(tmp_.Sub("GROW/.hidden"));
    unlink(tmp_.Sub("GROW/.hidden/BIG").c_str());
    Script("bin1/WRITER", c.body);
    dos::ProgramLimits limits;
    limits.seconds = 60;  // only a backstop: the size is what must stop it
    limits.watched_directory = "GROW\\";
    limits.most_growth = 1 << 20;
    EXPECT_EQ(dos::RunProgram("WRITER", "", dos::kSwapAll, limits).code(), c.result) << c.what;
  }
}

// A scanner that leaves "sleep &" behind would hold ferro's output open and
// could write into WORK after it is cleaned: the group ends with the program,
// before RunProgram answers.
TEST_F(RunnerTest, AProgramThatEndsTakesWhatItLeftRunningWithIt) {
  Script("bin1/LEAVER", "sleep 30 &\necho $! > BG.PID\nexit 0");
  EXPECT_EQ(dos::RunProgram("LEAVER", "", dos::kSwapAll).code(), 0);
  EXPECT_TRUE(ProcessEnded(Trimmed(ReadFileBytes(tmp_.Sub("BG.PID")))));
}

TEST_F(RunnerTest, WhileAProgramRunsItsGroupIsRecordedBesideTheLock) {
  dos::RecordProgramGroupsIn(tmp_.path());
  // The record is written just after the program starts: it may look
  // before it is there.
  Script("bin1/LOOKER",
         "echo $$ > SH.PID\nfor i in $(seq 1 500); do [ -s FERRO.PGS ] && break; sleep 0.01; done\n"
         "cat FERRO.PGS > SEEN.PGS");
  EXPECT_EQ(dos::RunProgram("LOOKER", "", dos::kSwapAll).code(), 0);
  dos::RecordProgramGroupsIn("");
  // The program leads its group: the record names it first.
  EXPECT_EQ(ReadFileBytes(tmp_.Sub("SEEN.PGS"))
                .rfind(Trimmed(ReadFileBytes(tmp_.Sub("SH.PID"))) + " ", 0),
            0u)
      << ReadFileBytes(tmp_.Sub("SEEN.PGS"));
  EXPECT_FALSE(HostFileExists(tmp_.Sub("FERRO.PGS")));
}

TEST_F(RunnerTest, AnEndingSignalStopsTheChildGroupBeforeFerroGoes) {
  Script("bin1/SLEEPER", SleeperBody(false));
  pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    (void)dos::RunProgram("SLEEPER", "", dos::kSwapAll);
    _exit(0);  // not reached: the signal ends this process
  }
  for (int i = 0; i < 1000 && !HostFileExists(tmp_.Sub("SH.PID")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(HostFileExists(tmp_.Sub("SH.PID")));
  kill(runner, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(runner, &status, 0), runner);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(ProcessGone(Trimmed(ReadFileBytes(tmp_.Sub("SH.PID")))));
  EXPECT_TRUE(ProcessGone(Trimmed(ReadFileBytes(tmp_.Sub("BG.PID")))));
}

}  // namespace
