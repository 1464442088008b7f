#include "platform/directory_watch.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/statfs.h>

#include <cerrno>
#include <cstring>

#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

// One inotify record as the kernel lays it out: the head, then the name
// padded with zero bytes.
std::string Record(int wd, uint32_t mask, const std::string& name, size_t padded = 16) {
  struct inotify_event head {};
  head.wd = wd;
  head.mask = mask;
  head.len = name.empty() ? 0 : uint32_t(padded);
  std::string out(reinterpret_cast<const char*>(&head), sizeof head);
  if (!name.empty()) {
    std::string field(padded, '\0');
    field.replace(0, name.size(), name);
    out += field;
  }
  return out;
}

using Kind = dos::WatchEvent::Kind;

TEST(DirectoryWatch, DecodesWhatCameAndWentInOrder) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<dos::WatchEvent> want;
  } cases[] = {
      {"a create and a delete",
       Record(3, IN_CREATE, "1.MSG") + Record(3, IN_DELETE, "ferro12_1.tmp"),
       {{Kind::kAppeared, 3, "1.MSG"}, {Kind::kGone, 3, "ferro12_1.tmp"}}},
      {"a rename within the directory",
       Record(4, IN_MOVED_FROM, "~ferro1_0.tmp") + Record(4, IN_MOVED_TO, "TI000001.TIC"),
       {{Kind::kGone, 4, "~ferro1_0.tmp"}, {Kind::kAppeared, 4, "TI000001.TIC"}}},
      {"a directory made inside",
       Record(2, IN_CREATE | IN_ISDIR, "sub"),
       {{Kind::kAppeared, 2, "sub"}}},
      {"the directory itself removed",
       Record(5, IN_DELETE_SELF, "") + Record(5, IN_IGNORED, ""),
       {{Kind::kDirectoryGone, 5, ""}, {Kind::kDirectoryGone, 5, ""}}},
      {"the directory itself moved", Record(6, IN_MOVE_SELF, ""), {{Kind::kDirectoryGone, 6, ""}}},
      {"an overflowed queue", Record(-1, IN_Q_OVERFLOW, ""), {{Kind::kEventsLost, -1, ""}}},
      {"other kinds are skipped",
       Record(3, IN_ATTRIB, "x") + Record(3, IN_CREATE, "y"),
       {{Kind::kAppeared, 3, "y"}}},
      {"a record cut off", Record(3, IN_CREATE, "a").substr(0, 20), {{Kind::kEventsLost, -1, ""}}},
      {"a name cut off",
       Record(3, IN_CREATE, "a").substr(0, sizeof(inotify_event) + 4),
       {{Kind::kEventsLost, -1, ""}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<dos::WatchEvent> got = dos::DecodeWatchEvents(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.want[i].kind) << i;
      EXPECT_EQ(got[i].watch, c.want[i].watch) << i;
      EXPECT_EQ(got[i].name, c.want[i].name) << i;
    }
  }
}

// The names passed over are left out of what the reading gives; events
// without a name (the directory's own, a lost queue) never are, and what
// was in the vector before stays.
TEST(DirectoryWatch, NamesPassedOverAreLeftOut) {
  const std::string bytes = Record(4, IN_CREATE, "~ferro1_0.tmp") +
                            Record(4, IN_MOVED_FROM, "~ferro1_0.tmp") +
                            Record(4, IN_MOVED_TO, "TI000001.TIC") + Record(4, IN_DELETE_SELF, "") +
                            Record(-1, IN_Q_OVERFLOW, "");
  std::vector<dos::WatchEvent> got = {{Kind::kGone, 9, "before"}};
  dos::DecodeWatchEventsInto(bytes.data(), bytes.size(), &got, [](std::string_view name) {
    return name.rfind("~ferro", 0) == 0 || name.empty();
  });
  const std::vector<dos::WatchEvent> want = {{Kind::kGone, 9, "before"},
                                             {Kind::kAppeared, 4, "TI000001.TIC"},
                                             {Kind::kDirectoryGone, 4, ""},
                                             {Kind::kEventsLost, -1, ""}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].watch, want[i].watch) << i;
    EXPECT_EQ(got[i].name, want[i].name) << i;
  }
}

TEST(DirectoryWatch, OnlyLocalFileSystemsAreWatched) {
  EXPECT_TRUE(dos::ReportsEveryChange(0xEF53));       // ext4
  EXPECT_TRUE(dos::ReportsEveryChange(0x01021994));   // tmpfs
  EXPECT_TRUE(dos::ReportsEveryChange(0x58465342));   // xfs
  EXPECT_FALSE(dos::ReportsEveryChange(0x6969));      // nfs
  EXPECT_FALSE(dos::ReportsEveryChange(0xFF534D42));  // cifs
  EXPECT_FALSE(dos::ReportsEveryChange(0xFE534D42));  // smb2
  EXPECT_FALSE(dos::ReportsEveryChange(0x65735546));  // fuse
}

// A directory that cannot be watched is no watch at all, never a number a
// caller could take for one.
TEST(DirectoryWatch, ADirectoryThatCannotBeWatchedIsNoWatch) {
  TempDir tmp;
  struct statfs fs;
  ASSERT_EQ(statfs(tmp.path().c_str(), &fs), 0);
  if (!dos::ReportsEveryChange(int64_t(fs.f_type))) GTEST_SKIP() << "not a watched file system";
  std::optional<int> watch = dos::WatchDirectory(tmp.path());
  ASSERT_TRUE(watch.has_value());
  EXPECT_EQ(dos::WatchDirectory(tmp.path()), watch);  // the same directory, the same watch
  dos::StopWatching(*watch);

  EXPECT_EQ(dos::WatchDirectory("relative/dir"), std::nullopt);
  EXPECT_EQ(dos::WatchDirectory(tmp.Sub("missing")), std::nullopt);
  SysCallSwap swap;
  swap->inotify_add_watch = [](int, const char*, uint32_t) -> int {
    errno = ENOSPC;  // no watches left
    return -1;
  };
  EXPECT_EQ(dos::WatchDirectory(tmp.path()), std::nullopt);
}

}  // namespace
