#include "platform/aside_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "tools/node_kit/temp_node.h"

namespace {

// The outbound as the configurator stores it: upper-cased, over a
// lower-case directory on the disk.
std::string StoredSpelling(const TempDir& tmp, const std::string& sub) {
  return dos::UpperAscii(tmp.Sub(sub)) + "\\";
}

// Writes one file for `dos_dir` by a temporary made aside, and puts it in
// place as `leaf`; answers where the temporary was made.
std::string WriteAside(const std::string& dos_dir, const std::string& leaf) {
  Result<dos::UniqueFile> made =
      dos::CreateUniqueFile(dos_dir, "~ferro", ".tmp", dos::TemporaryPlace::kAside);
  EXPECT_TRUE(made.ok());
  if (!made) return {};
  const std::string temporary = made->file.host_path();
  EXPECT_TRUE(made->file.Write("text").ok());
  EXPECT_TRUE(made->file.Close().ok());
  std::string placed = leaf;
  EXPECT_TRUE(
      dos::PlaceNewFile(*made, &placed, [](std::string_view) { return std::string(); }).ok());
  return temporary;
}

std::string DirectoryOf(const std::string& host_path) {
  return host_path.substr(0, host_path.rfind('/') + 1);
}

bool IsDirectory(const std::string& host_path) {
  struct stat st {};
  return ::lstat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(AsideDirectory, TemporariesAreMadeInItAndTheDirectoryGetsOnlyTheFinalNames) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  const std::string out = StoredSpelling(tmp, "out");
  EXPECT_EQ(DirectoryOf(WriteAside(out, "TI000001.TIC")), tmp.Sub("out/~ferro/"));
  EXPECT_EQ(DirectoryOf(WriteAside(out, "TI000002.TIC")), tmp.Sub("out/~ferro/"));
  EXPECT_EQ(ListDir(tmp.Sub("out/~ferro")), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/TI000002.TIC")), "text");
  dos::RemoveAsideDirectories();
  EXPECT_EQ(ListDir(tmp.Sub("out")), (std::vector<std::string>{"TI000001.TIC", "TI000002.TIC"}));
}

TEST(AsideDirectory, OneRemovedDuringTheRunIsMadeAgain) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  const std::string out = StoredSpelling(tmp, "out");
  (void)WriteAside(out, "TI000001.TIC");
  ASSERT_EQ(::rmdir(tmp.Sub("out/~ferro").c_str()), 0);
  // The file that finds it gone is made beside; the next one aside again.
  EXPECT_EQ(DirectoryOf(WriteAside(out, "TI000002.TIC")), tmp.Sub("out/"));
  EXPECT_EQ(DirectoryOf(WriteAside(out, "TI000003.TIC")), tmp.Sub("out/~ferro/"));
  dos::RemoveAsideDirectories();
  EXPECT_EQ(ListDir(tmp.Sub("out")),
            (std::vector<std::string>{"TI000001.TIC", "TI000002.TIC", "TI000003.TIC"}));
}

TEST(AsideDirectory, AFileOfItsNameSendsTheTemporariesBeside) {
  TempDir tmp;
  MakeDirs(tmp.Sub("out"));
  WriteFileBytes(tmp.Sub("out/~ferro"), "the sysop's");
  const std::string temporary = WriteAside(StoredSpelling(tmp, "out"), "TI000001.TIC");
  EXPECT_EQ(DirectoryOf(temporary), tmp.Sub("out/"));
  dos::RemoveAsideDirectories();
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/~ferro")), "the sysop's");
  EXPECT_EQ(ListDir(tmp.Sub("out")), (std::vector<std::string>{"TI000001.TIC", "~ferro"}));
}

TEST(AsideDirectory, WhatAKilledRunLeftInItGoes) {
  auto stray = [](const std::string& name) { return name.rfind("~ferro", 0) == 0; };
  TempDir tmp;
  MakeDirs(tmp.Sub("out/~ferro"));
  WriteFileBytes(tmp.Sub("out/~ferro/~ferro99_0.tmp"), "half a TIC");
  EXPECT_EQ(dos::ClearAsideDirectory(tmp.Sub("out/"), stray), 1);
  EXPECT_FALSE(IsDirectory(tmp.Sub("out/~ferro")));
  // A file that is not a temporary keeps the directory.
  MakeDirs(tmp.Sub("out/~ferro"));
  WriteFileBytes(tmp.Sub("out/~ferro/~ferro99_1.tmp"), "");
  WriteFileBytes(tmp.Sub("out/~ferro/NOTES.TXT"), "kept");
  EXPECT_EQ(dos::ClearAsideDirectory(tmp.Sub("out/"), stray), 1);
  EXPECT_EQ(ListDir(tmp.Sub("out/~ferro")), std::vector<std::string>{"NOTES.TXT"});
  EXPECT_EQ(dos::ClearAsideDirectory(tmp.Sub("none/"), stray), 0);
}

}  // namespace
