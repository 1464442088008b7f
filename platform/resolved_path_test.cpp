/*
 * Checks that moving a file answers the host path where it now lies, and that later steps can use
 * such a path without another name lookup. Lookups are recorded by an observer that appends to one
 * list shared by the whole process, so a measurement clears the list, installs the observer around
 * the call it watches and removes it before comparing. Files are created and read back through
 * host paths, while the calls under test mostly get names in another case or with DOS separators.
 */
#include "platform/resolved_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::vector<std::string>& LookedUp() {
  static std::vector<std::string> names;
  return names;
}

// Stores a copy of the characters, so an entry outlives the buffer the view points into.
void NoteLookup(std::string_view name) { LookedUp().emplace_back(name); }

// A directory stored upper-cased over a lower-case host directory, as a
// sysop's node has them.
TEST(ResolvedPath, AMoveAnswersWhereTheFileIsAndATouchThereResolvesNothing) {
  TempDir tmp;
  MakeDirs(tmp.Sub("files/util"));
  WriteFileBytes(tmp.Sub("in.txt"), "bytes");
  const std::string stored_dir = tmp.path() + "/FILES/UTIL\\";

  Result<dos::ResolvedPath> moved =
      dos::MoveByRenameTo(tmp.Sub("in.txt"), stored_dir + "UPLOAD.TXT", dos::Replace::kNo);
  ASSERT_TRUE(moved.ok()) << moved.error().text;
  // The existing directories keep their host spelling, while the new file keeps the case it was
  // asked for.
  EXPECT_EQ(moved->host(), tmp.Sub("files/util/UPLOAD.TXT"));
  EXPECT_EQ(ReadFileBytes(moved->host()), "bytes");

  struct stat st {};
  ASSERT_EQ(::stat(moved->host().c_str(), &st), 0);
  LookedUp().clear();
  dos::SetResolveObserver(NoteLookup);
  Status touched = dos::TouchNow(*moved);
  dos::SetResolveObserver(nullptr);
  EXPECT_TRUE(touched.ok());
  EXPECT_EQ(LookedUp(), std::vector<std::string>{});

  // The same touch by name looks the name up once, however many ways it tries.
  dos::SetResolveObserver(NoteLookup);
  // The list is not cleared again here: the check above expects it to be empty still.
  Status by_name = dos::TouchNow(stored_dir + "upload.txt");
  dos::SetResolveObserver(nullptr);
  EXPECT_TRUE(by_name.ok());
  EXPECT_EQ(LookedUp(), std::vector<std::string>{stored_dir + "upload.txt"});
}

TEST(ResolvedPath, AMoveThatFailsAnswersWhy) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("a.txt"), "a");
  WriteFileBytes(tmp.Sub("b.txt"), "b");
  Result<dos::ResolvedPath> moved =
      dos::MoveByRenameTo(tmp.Sub("a.txt"), tmp.Sub("B.TXT"), dos::Replace::kNo);
  ASSERT_FALSE(moved.ok());
  // On a case-sensitive host B.TXT and b.txt could exist side by side, so a plain existence test
  // of the given spelling would miss this clash.
  EXPECT_EQ(moved.dos_error(), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("b.txt")), "b");

  Result<dos::ResolvedPath> missing =
      dos::MoveByRenameTo(tmp.Sub("none.txt"), tmp.Sub("c.txt"), dos::Replace::kNo);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.dos_error(), dos::kFileNotFound);
}

// A file found once (its look gives the place) moves from there: only the
// new name is looked up. One gone since the look, or a new name taken in
// another case, fails as a move by name does.
TEST(ResolvedPath, AFileFoundMovesFromWhereItWasFound) {
  TempDir tmp;
  MakeDirs(tmp.Sub("in"));
  MakeDirs(tmp.Sub("files"));
  WriteFileBytes(tmp.Sub("in/upload.txt"), "bytes");
  WriteFileBytes(tmp.Sub("in/gone.txt"), "gone");
  WriteFileBytes(tmp.Sub("files/taken.txt"), "taken");
  const std::string in = tmp.path() + "/IN\\", files = tmp.path() + "/FILES\\";
  Result<dos::EntryFacts> found = dos::LookAtEntry(in + "UPLOAD.TXT");
  Result<dos::EntryFacts> gone = dos::LookAtEntry(in + "GONE.TXT");
  // All looks come before any move or removal, so this one still describes GONE.TXT after the file
  // has gone.
  Result<dos::EntryFacts> third = dos::LookAtEntry(in + "GONE.TXT");
  ASSERT_TRUE(found.ok() && gone.ok() && third.ok());

  LookedUp().clear();
  dos::SetResolveObserver(NoteLookup);
  Result<dos::ResolvedPath> moved =
      dos::MoveByRenameTo(dos::PlaceOf(*found), files + "UPLOAD.TXT", dos::Replace::kNo);
  dos::SetResolveObserver(nullptr);
  ASSERT_TRUE(moved.ok()) << moved.error().text;
  EXPECT_EQ(moved->host(), tmp.Sub("files/UPLOAD.TXT"));
  EXPECT_EQ(ReadFileBytes(moved->host()), "bytes");
  // The source name under IN is absent from the list because its place came from the earlier look.
  EXPECT_EQ(LookedUp(), std::vector<std::string>{files + "UPLOAD.TXT"});

  Result<dos::ResolvedPath> onto =
      dos::MoveByRenameTo(dos::PlaceOf(*gone), files + "TAKEN.TXT", dos::Replace::kNo);
  ASSERT_FALSE(onto.ok());
  EXPECT_EQ(onto.dos_error(), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("files/taken.txt")), "taken");

  // Succeeds only if the refused move above left its source where it was.
  ASSERT_EQ(::unlink(tmp.Sub("in/gone.txt").c_str()), 0);
  Result<dos::ResolvedPath> missing =
      dos::MoveByRenameTo(dos::PlaceOf(*third), files + "GONE.TXT", dos::Replace::kNo);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.dos_error(), dos::kFileNotFound);
}

}  // namespace
