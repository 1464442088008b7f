#include "external/scan_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JudgeScan, OnlyTheListedCodesAreFinds) {
  struct Case {
    dos::ProgramRun run;
    std::vector<int> codes;
    ScanVerdict want;
  } cases[] = {
      {dos::ProgramRun::Exited(0), {1}, ScanVerdict::kClean},
      {dos::ProgramRun::Exited(1), {1}, ScanVerdict::kInfected},
      {dos::ProgramRun::Exited(2), {1}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::Exited(255), {1}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::Exited(13), {1, 13}, ScanVerdict::kInfected},
      {dos::ProgramRun::Exited(1), {13}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::Exited(1), {}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::Exited(0), {}, ScanVerdict::kClean},
      {dos::ProgramRun::Signalled(9), {1}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::NotStarted(dos::kRunNotFound), {1}, ScanVerdict::kNotScanned},
      {dos::ProgramRun::Stopped(dos::ProgramRun::Bound::kTime), {1}, ScanVerdict::kStopped},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeScan(c.run, c.codes), c.want) << c.run.code();
}

TEST(ScannerFindings, ReadsClamscanFoundLines) {
  struct Case {
    const char* output;
    std::vector<std::string> want;
  } cases[] = {
      {"/n/WORK/A08.TXT: Eicar-Signature FOUND\n", {"Eicar-Signature"}},
      {"/n/WORK/EICAR.COM: Eicar-Signature FOUND\r\n", {"Eicar-Signature in EICAR.COM"}},
      {"/n/WORK/a08.txt: X FOUND", {"X"}},  // the name without regard to case
      {"/n/my: dir/GAME.EXE: Win.Trojan.Agent-1 FOUND\n/n/WORK/OK.TXT: OK\n",
       {"Win.Trojan.Agent-1 in GAME.EXE"}},
      {"/n/WORK/X.COM: Bad\x1b[2J FOUND\n", {"Bad.[2J in X.COM"}},
      {"LibClamAV Error: no database\nERROR: Can't open file or directory\n", {}},
      {"FOUND\n: FOUND\n/n/WORK/X.COM:  FOUND\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScannerFindings(c.output, "A08.TXT"), c.want) << c.output;

  std::string many;
  for (int i = 0; i < 20; ++i) many += "/w/F" + std::to_string(i) + ": V FOUND\n";
  EXPECT_EQ(ScannerFindings(many, "A08.TXT").size(), kMostFindings);
  std::vector<std::string> long_name =
      ScannerFindings("/w/A08.TXT: " + std::string(500, 'v') + " FOUND\n", "A08.TXT");
  ASSERT_EQ(long_name.size(), 1u);
  EXPECT_EQ(long_name[0], std::string(kMostShown - 3, 'v') + "...");
}

TEST(LastOutputLine, IsTheLastLineWithTextShownSafely) {
  EXPECT_EQ(LastOutputLine("first\nLibClamAV Error: No supported database files found\n\n  \n"),
            "LibClamAV Error: No supported database files found");
  EXPECT_EQ(LastOutputLine("  spaced out \r\n"), "spaced out");
  EXPECT_EQ(LastOutputLine("bell\a and \x1b]0;title\x07"), "bell. and .]0;title.");
  EXPECT_EQ(LastOutputLine(""), "");
  EXPECT_EQ(LastOutputLine("\n\n"), "");
  EXPECT_EQ(LastOutputLine(std::string(400, 'x')).size(), kMostShown);
}

}  // namespace
