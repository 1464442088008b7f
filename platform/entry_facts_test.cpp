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
    dos::DosError answer;
    bool seen;  // host path and kind given
    dos::EntryKind kind;
  };
  const Case cases[] = {
      {"plain.tic", dos::kOk, true, dos::EntryKind::kRegular},  // found without regard to case
      {"LINK.TIC", dos::kAccessDenied, true, dos::EntryKind::kSymbolicLink},
      {"FIFO.TIC", dos::kAccessDenied, true, dos::EntryKind::kOther},
      {"DIR.TIC", dos::kAccessDenied, true, dos::EntryKind::kDirectory},
      {"NONE.TIC", dos::kFileNotFound, false, dos::EntryKind::kOther},
  };
  for (const Case& c : cases) {
    dos::DosFile file;
    dos::ArrivalOpened opened = file.OpenArrival(tmp.path() + "/" + c.name);
    const dos::EntryFacts& facts = opened.facts;
    EXPECT_EQ(opened.opened.dos_error(), c.answer) << c.name;
    EXPECT_EQ(file.IsOpen(), c.answer == dos::kOk) << c.name;
    EXPECT_EQ(!facts.host_path.empty(), c.seen) << c.name;
    if (c.seen) {
      EXPECT_EQ(facts.kind, c.kind) << c.name;
    }
  }
  dos::DosFile file;
  dos::ArrivalOpened opened = file.OpenArrival(tmp.path() + "/plain.tic");
  ASSERT_TRUE(opened.opened.ok());
  EXPECT_EQ(opened.facts.host_path, tmp.Sub("PLAIN.TIC"));
  EXPECT_EQ(opened.facts.size, 12u);
  char buf[64];
  Result<size_t> got = file.ReadSome(buf, sizeof buf);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buf, *got), "twelve bytes");
  got = file.ReadSome(buf, sizeof buf);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 0u);
}

TEST(LookAtEntry, ALinkIsSeenAsOneOrFollowed) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("FILE.ZIP"), "12345");
  ASSERT_EQ(::symlink("FILE.ZIP", tmp.Sub("LINK.ZIP").c_str()), 0);
  Result<dos::EntryFacts> facts = dos::LookAtEntry(tmp.path() + "/link.zip");
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts->kind, dos::EntryKind::kSymbolicLink);
  EXPECT_EQ(facts->host_path, tmp.Sub("LINK.ZIP"));
  facts = dos::LookAtFollowed(tmp.path() + "/link.zip");
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts->kind, dos::EntryKind::kRegular);
  EXPECT_EQ(facts->size, 5u);
  EXPECT_EQ(dos::LookAtEntry(tmp.path() + "/NONE.ZIP").dos_error(), dos::kFileNotFound);
  EXPECT_EQ(dos::LookAtEntry(tmp.path() + "/NODIR/NONE.ZIP").dos_error(), dos::kPathNotFound);
}

TEST(DeleteLookedAt, RefusesWhatDeleteFileRefuses) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("GONE.TIC"), "x");
  WriteFileBytes(tmp.Sub("KEPT.TIC"), "x");
  ::chmod(tmp.Sub("KEPT.TIC").c_str(), 0444);
  MakeDirs(tmp.Sub("DIR.TIC"));
  Result<dos::EntryFacts> gone = dos::LookAtEntry(tmp.Sub("GONE.TIC"));
  Result<dos::EntryFacts> kept = dos::LookAtEntry(tmp.Sub("KEPT.TIC"));
  Result<dos::EntryFacts> dir = dos::LookAtEntry(tmp.Sub("DIR.TIC"));
  ASSERT_TRUE(gone.ok() && kept.ok() && dir.ok());
  EXPECT_TRUE(dos::DeleteLookedAt(*gone).ok());
  EXPECT_FALSE(HostFileExists(tmp.Sub("GONE.TIC")));
  EXPECT_EQ(dos::DeleteLookedAt(*kept).dos_error(), dos::kAccessDenied);
  EXPECT_TRUE(HostFileExists(tmp.Sub("KEPT.TIC")));
  EXPECT_EQ(dos::DeleteLookedAt(*dir).dos_error(), dos::kAccessDenied);
  // Gone since the look: the answer says so.
  EXPECT_EQ(dos::DeleteLookedAt(*gone).dos_error(), dos::kFileNotFound);
}

}  // namespace
