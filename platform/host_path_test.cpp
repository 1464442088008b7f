#include "platform/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "tools/node_kit/temp_node.h"

namespace {

class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirs(tmp.Sub("srv/fido/in"));
    WriteFileBytes(tmp.Sub("srv/fido/in/game.zip"), "x");
    WriteFileBytes(tmp.Sub("srv/fido/in/GAME.ZIP"), "y");
    WriteFileBytes(tmp.Sub("srv/fido/in/Mixed.Tic"), "z");
    setenv("FERRO_DRIVE_C", tmp.Sub("srv").c_str(), 1);
    unsetenv("FERRO_DRIVE_Q");
  }
  void TearDown() override { unsetenv("FERRO_DRIVE_C"); }
  TempDir tmp;
};

TEST_F(HostPathTest, ExistingComponentsResolveWithoutRegardToCase) {
  // The temp directory's own name keeps its spelling on the host, so start
  // from it and spell the rest in DOS style.
  dos::HostPath hp = dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/IN\\MIXED.TIC");
  EXPECT_EQ(hp.error, 0);
  EXPECT_EQ(hp.path, tmp.Sub("srv/fido/in/Mixed.Tic"));
}

TEST_F(HostPathTest, AnExactMatchWins) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/srv/fido/in/GAME.ZIP").path,
            tmp.Sub("srv/fido/in/GAME.ZIP"));
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/srv/fido/in/game.zip").path,
            tmp.Sub("srv/fido/in/game.zip"));
}

TEST_F(HostPathTest, NewNamesKeepTheirSpelling) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/OUT\\TI050937.TIC").path,
            tmp.Sub("srv/fido/OUT/TI050937.TIC"));
}

TEST_F(HostPathTest, ATrailingSeparatorNamesADirectory) {
  EXPECT_EQ(dos::ResolveHostPath(tmp.path() + "/SRV/FIDO/IN\\").path, tmp.Sub("srv/fido/in/"));
}

TEST_F(HostPathTest, DrivesMapThroughTheEnvironment) {
  EXPECT_EQ(dos::ResolveHostPath("C:\\FIDO\\IN\\MIXED.TIC").path, tmp.Sub("srv/fido/in/Mixed.Tic"));
  EXPECT_EQ(dos::ResolveHostPath("c:/fido").path, tmp.Sub("srv/fido"));
  EXPECT_EQ(dos::ResolveHostPath("C:\\").path, tmp.Sub("srv/"));
  dos::HostPath unmapped = dos::ResolveHostPath("Q:\\FILES\\X.ZIP");
  EXPECT_EQ(unmapped.error, dos::kInvalidDrive);
  EXPECT_TRUE(unmapped.path.empty());
}

TEST_F(HostPathTest, HostPathsInsideADriveHaveADosForm) {
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srv/fido/in/game.zip")), "C:\\FIDO\\IN\\GAME.ZIP");
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srv")), "C:\\");
  EXPECT_EQ(dos::DosFormOfHostPath(tmp.Sub("srvx/a")), "");
  EXPECT_EQ(dos::DosFormOfHostPath("/etc/passwd"), "");
}

TEST_F(HostPathTest, TheStartDirectoryShowsInDosFormOnAMappedDrive) {
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(tmp.Sub("srv/fido").c_str()), 0);
  EXPECT_EQ(dos::CurrentDirectoryDosForm(), "C:\\FIDO");
  unsetenv("FERRO_DRIVE_C");
  EXPECT_EQ(dos::CurrentDirectoryDosForm(), tmp.Sub("srv/fido"));
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace

namespace {

TEST(HostPathCache, SeesNewEntriesWhetherOursOrAnotherProgramsAndForgetsRemovedOnes) {
  TempDir tmp;
  MakeDirs(tmp.Sub("big"));
  for (int i = 0; i < 50; ++i) WriteFileBytes(tmp.Sub("big/" + std::to_string(i) + ".msg"), "");
  // Make the directory's time a few seconds old, so its listing is kept.
  struct timespec old_times[2] = {{1000, 0}, {1000, 0}};
  utimensat(AT_FDCWD, tmp.Sub("big").c_str(), old_times, 0);
  std::string dir = tmp.path() + "/BIG\\";
  EXPECT_EQ(dos::ResolveHostPath(dir + "NEW.MSG").path, tmp.Sub("big/NEW.MSG"));

  WriteFileBytes(tmp.Sub("big/other.msg"), "");  // another program
  EXPECT_EQ(dos::ResolveHostPath(dir + "OTHER.MSG").path, tmp.Sub("big/other.msg"));

  utimensat(AT_FDCWD, tmp.Sub("big").c_str(), old_times, 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "X.MSG").path, tmp.Sub("big/X.MSG"));
  dos::DosFile f;
  ASSERT_EQ(f.Open(tmp.path() + "/big/ours.msg", dos::OpenMode::kCreate), 0);  // ours
  (void)f.Close();
  EXPECT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/ours.msg"));
  ASSERT_EQ(dos::DeleteFile(dir + "OURS.MSG"), 0);
  EXPECT_EQ(dos::ResolveHostPath(dir + "OURS.MSG").path, tmp.Sub("big/OURS.MSG"));
}

}  // namespace
