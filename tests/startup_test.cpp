// Whole-program runs of ferro's start-up frame in a temporary node.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "tools/node_kit/temp_node.h"

namespace {

const char kBanner[] = "Ferro 2.50 Beta 7  Copyright (C) The Ferro Developers\n";
const char kSeparator[] = "******************************************\r\n";

class StartupTest : public ::testing::Test {
 protected:
  TestNode node;
};

TEST_F(StartupTest, AMissingConfigurationEndsTheRun) {
  RunResult r = node.Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, std::string(kBanner) + "File not found\nUnable to open TICBBS.DAT!\n");
}

TEST_F(StartupTest, AZeroConfigurationRunsAndMakesWorkAndHold) {
  node.WriteDataFiles();
  RunResult r = node.Run({"allfix", "mgr"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // With no BBS path the board's files are missing: their lines come between.
  EXPECT_EQ(r.out.substr(0, strlen(kBanner)), kBanner);
  EXPECT_TRUE(r.out.ends_with("\nProcessing ALLFIX Commands... \n")) << r.out;
  EXPECT_EQ(ListDir(node.dir()),
            (std::vector<std::string>{"FERRO.LCK", "HOLD", "TICAREAS.DAT", "TICBBS.DAT", "WORK"}));
}

TEST_F(StartupTest, TheLogIsCreatedThenAppendedWithSeparatorAndHeader) {
  node.config.LogFile = "FERRO.LOG";
  node.WriteDataFiles();
  ASSERT_EQ(node.Run({"ALLFIX"}).exit_code, 0);
  ASSERT_EQ(node.Run({"allfix", "MGR"}, "2026-03-07 00:15:00").exit_code, 0);
  EXPECT_EQ(ReadFileBytes(node.Sub("FERRO.LOG")),
            std::string(kSeparator) + "Processing ALLFIX Commands at 02:05:09 PM on 03/07/26\r\n" +
                kSeparator + "Processing ALLFIX Commands at 00:15:00 AM on 03/07/26\r\n");
}

TEST_F(StartupTest, TheFirstWordChoosesTheMode) {
  node.config.LogFile = "FERRO.LOG";
  node.WriteDataFiles();
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "Processing TIC Files at "},
      {{"TOSS"}, "Processing TIC Files at "},
      {{"SENDNOW"}, "Processing TIC Files at "},
      {{"allfix"}, "Processing ALLFIX Commands at "},
      {{"AllFix", "mgr"}, "Processing ALLFIX Commands at "},
      {{"ALLFIXALLFIXALLFIXALLFIX"}, "Processing TIC Files at "},
  };
  for (const auto& [args, header] : cases) {
    std::remove(node.Sub("FERRO.LOG").c_str());
    RunResult r = node.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
    EXPECT_EQ(log.substr(0, strlen(kSeparator)), kSeparator);
    EXPECT_EQ(log.substr(strlen(kSeparator), strlen(header)), header)
        << (args.empty() ? "" : args[0]);
  }
}

TEST_F(StartupTest, FatalConditionsEndWithCodeOne) {
  struct Case {
    const char* name;
    void (*prepare)(TestNode&);
    const char* expected_tail;
  };
  const Case cases[] = {
      {"log in a missing directory",
       [](TestNode& n) {
         n.config.LogFile = "NOWHERE\\FERRO.LOG";
         n.WriteDataFiles();
       },
       "Invalid Log File or File Access Error\n"
       "Log File Not Opened : NOWHERE\\FERRO.LOG - No such file or directory\n"},
      {"log on an unmapped drive",
       [](TestNode& n) {
         n.config.LogFile = "Q:\\FERRO.LOG";
         n.WriteDataFiles();
       },
       "Invalid Log File or File Access Error\n"
       "Log File Not Opened : Q:\\FERRO.LOG - Invalid drive specification\n"},
      {"no area file",
       [](TestNode& n) {
         n.WriteDataFiles();
         std::remove(n.Sub("TICAREAS.DAT").c_str());
       },
       "Unable to open TICAREAS.DAT!\n"},
      {"area file is a directory",
       [](TestNode& n) {
         n.WriteDataFiles();
         std::remove(n.Sub("TICAREAS.DAT").c_str());
         MakeDirs(n.Sub("TICAREAS.DAT"));
       },
       "Unable to open TICAREAS.DAT!\n"},
      {"configuration is a directory", [](TestNode& n) { MakeDirs(n.Sub("TICBBS.DAT")); },
       "Unable to open TICBBS.DAT!\n"},
  };
  for (const Case& c : cases) {
    TestNode fresh;
    c.prepare(fresh);
    RunResult r = fresh.Run({"ALLFIX"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    ASSERT_GE(r.out.size(), strlen(c.expected_tail)) << c.name;
    EXPECT_EQ(r.out.substr(r.out.size() - strlen(c.expected_tail)), c.expected_tail) << c.name;
  }
}

TEST_F(StartupTest, AShortConfigurationReadsWhatItHolds) {
  node.WriteDataFiles();
  std::string bytes = ReadFileBytes(node.Sub("TICBBS.DAT"));
  WriteFileBytes(node.Sub("TICBBS.DAT"), bytes.substr(0, 100));
  RunResult r = node.Run({"ALLFIX"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.substr(0, strlen(kBanner) + 16), std::string(kBanner) + "Disk Read Error\n");
  EXPECT_TRUE(r.out.ends_with("\nProcessing ALLFIX Commands... \n")) << r.out;
  EXPECT_EQ(ReadFileBytes(node.Sub("TICBBS.DAT")).size(), 100u);  // never written
}

TEST_F(StartupTest, APartialAreaRecordIsReportedAndNotUsed) {
  node.areas = {MakeArea("ONE", 1)};
  node.WriteDataFiles();
  std::string bytes = ReadFileBytes(node.Sub("TICAREAS.DAT"));
  WriteFileBytes(node.Sub("TICAREAS.DAT"), bytes + "partial");
  RunResult r = node.Run({"ALLFIX"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("TICAREAS.DAT ends in a partial record; it is not used\n"),
            std::string::npos);
  EXPECT_EQ(ReadFileBytes(node.Sub("TICAREAS.DAT")), bytes + "partial");
}

TEST_F(StartupTest, ConfiguredNamesReachHostDirectoriesWithoutRegardToCase) {
  MakeDirs(node.Sub("logs"));
  std::string upper = node.dir();
  for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
  node.config.LogFile = upper + "/LOGS\\FERRO.LOG";  // as the configurator stores it
  node.WriteDataFiles();
  ASSERT_EQ(node.Run({"ALLFIX"}).exit_code, 0);
  EXPECT_TRUE(HostFileExists(node.Sub("logs/FERRO.LOG")));
}

TEST_F(StartupTest, DriveLettersReachTheMappedDirectory) {
  MakeDirs(node.Sub("drive-c/fido/logs"));
  node.config.LogFile = "C:\\FIDO\\LOGS\\FERRO.LOG";
  node.WriteDataFiles();
  ASSERT_EQ(node.Run({"ALLFIX"}, "2026-03-07 14:05:09", {"FERRO_DRIVE_C=" + node.Sub("drive-c")})
                .exit_code,
            0);
  EXPECT_TRUE(HostFileExists(node.Sub("drive-c/fido/logs/FERRO.LOG")));
}

TEST_F(StartupTest, AFailingConsoleWriteEndsTheRunWithTheErrorNumber) {
  node.WriteDataFiles();
  RunResult r = RunProgramIn(node.dir(), "/bin/sh", {"-c", FerroBinary() + " ALLFIX >/dev/full"});
  EXPECT_EQ(r.exit_code, 101);
}

}  // namespace
