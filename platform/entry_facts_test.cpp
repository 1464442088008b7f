// One look at an entry, and the calls that take what it found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "tools/node_kit/temp_node.h"

namespace {

TEST(OpenArrival, OpensAPlainFileAndSaysWhatItRefused) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("PLAIN.TIC"), "twelve bytes");
  MakeDirs(tmp.Sub("DIR.TIC"));
  ASSERT_EQ(::symlink(tmp.Sub("PLAIN.TIC").c_str(), tmp.Sub("LINK.TIC").c_str()), 0);
  ASSERT_EQ(::mkfifo(tmp.Sub("FIFO.TIC").c_str(), 0644), 0);
  struct Case {
    const char* name;
    int answer;
    bool seen;  // host path and kind given
    dos::EntryKind kind;
  };
  const Case cases[] = {
      {"plain.tic", 0, true, dos::EntryKind::kRegular},  // found without regard to case
      {"LINK.TIC", dos::kAccessDenied, true, dos::EntryKind::kSymbolicLink},
      {"FIFO.TIC", dos::kAccessDenied, true, dos::EntryKind::kOther},
      {"DIR.TIC", dos::kAccessDenied, true, dos::EntryKind::kDirectory},
      {"NONE.TIC", dos::kFileNotFound, false, dos::EntryKind::kOther},
  };
  for (const Case& c : cases) {
    dos::DosFile file;
    dos::EntryFacts facts;
    EXPECT_EQ(file.OpenArrival(tmp.path() + "/" + c.name, &facts), c.answer) << c.name;
    EXPECT_EQ(file.IsOpen(), c.answer == 0) << c.name;
    EXPECT_EQ(!facts.host_path.empty(), c.seen) << c.name;
    if (c.seen) {
      EXPECT_EQ(facts.kind, c.kind) << c.name;
    }
  }
  dos::DosFile file;
  dos::EntryFacts facts;
  ASSERT_EQ(file.OpenArrival(tmp.path() + "/plain.tic", &facts), 0);
  EXPECT_EQ(facts.host_path, tmp.Sub("PLAIN.TIC"));
  EXPECT_EQ(facts.size, 12u);
  char buf[64];
  size_t got = 0;
  ASSERT_EQ(file.ReadSome(buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "twelve bytes");
  ASSERT_EQ(file.ReadSome(buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
}

TEST(LookAtEntry, ALinkIsSeenAsOneOrFollowed) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("FILE.ZIP"), "12345");
  ASSERT_EQ(::symlink("FILE.ZIP", tmp.Sub("LINK.ZIP").c_str()), 0);
  dos::EntryFacts facts;
  ASSERT_EQ(dos::LookAtEntry(tmp.path() + "/link.zip", &facts), 0);
  EXPECT_EQ(facts.kind, dos::EntryKind::kSymbolicLink);
  EXPECT_EQ(facts.host_path, tmp.Sub("LINK.ZIP"));
  ASSERT_EQ(dos::LookAtFollowed(tmp.path() + "/link.zip", &facts), 0);
  EXPECT_EQ(facts.kind, dos::EntryKind::kRegular);
  EXPECT_EQ(facts.size, 5u);
  EXPECT_EQ(dos::LookAtEntry(tmp.path() + "/NONE.ZIP", &facts), dos::kFileNotFound);
  EXPECT_EQ(dos::LookAtEntry(tmp.path() + "/NODIR/NONE.ZIP", &facts), dos::kPathNotFound);
}

TEST(DeleteLookedAt, RefusesWhatDeleteFileRefuses) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("GONE.TIC"), "x");
  WriteFileBytes(tmp.Sub("KEPT.TIC"), "x");
  ::chmod(tmp.Sub("KEPT.TIC").c_str(), 0444);
  MakeDirs(tmp.Sub("DIR.TIC"));
  dos::EntryFacts gone, kept, dir;
  ASSERT_EQ(dos::LookAtEntry(tmp.Sub("GONE.TIC"), &gone), 0);
  ASSERT_EQ(dos::LookAtEntry(tmp.Sub("KEPT.TIC"), &kept), 0);
  ASSERT_EQ(dos::LookAtEntry(tmp.Sub("DIR.TIC"), &dir), 0);
  EXPECT_EQ(dos::DeleteLookedAt(gone), 0);
  EXPECT_FALSE(HostFileExists(tmp.Sub("GONE.TIC")));
  EXPECT_EQ(dos::DeleteLookedAt(kept), dos::kAccessDenied);
  EXPECT_TRUE(HostFileExists(tmp.Sub("KEPT.TIC")));
  EXPECT_EQ(dos::DeleteLookedAt(dir), dos::kAccessDenied);
  // Gone since the look: the answer says so.
  EXPECT_EQ(dos::DeleteLookedAt(gone), dos::kFileNotFound);
}

}  // namespace
