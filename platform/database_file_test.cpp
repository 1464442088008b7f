#include "platform/database_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

constexpr const char* kSchema = "CREATE TABLE t (a INTEGER);";

// The one path whose host call fails, and how.
std::string g_failing_path;
int g_errno = 0;

// A database whose file cannot be looked at, or whose new file cannot be
// synced, fails with the DOS error of that host call and the database's
// own words; no file is left behind.
TEST(DatabaseFile, AFailedHostCallIsItsDosErrorInTheDatabasesWords) {
  TempDir tmp;
  const std::string path = tmp.Sub("HISTORY.DB");
  g_failing_path = path;
  {
    SysCallSwap swap;
    g_errno = EACCES;
    swap->stat = [](const char* p, struct stat* st) -> int {
      if (p == g_failing_path) {
        errno = g_errno;
        return -1;
      }
      return ::stat(p, st);
    };
    Result<sqlite3*> opened = dos::OpenDatabase(path, kSchema);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().dos_error, dos::kAccessDenied);
    EXPECT_EQ(opened.error().text, path + ": cannot be looked at");
    Result<sqlite3*> read = dos::OpenDatabaseForReading(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().dos_error, dos::kAccessDenied);
    EXPECT_EQ(read.error().text, path + ": cannot be looked at");
  }
  {
    SysCallSwap swap;
    swap->fsync = [](int) -> int {
      errno = EIO;
      return -1;
    };
    Result<sqlite3*> opened = dos::OpenDatabase(path, kSchema);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().dos_error, dos::kDiskWriteError);
    EXPECT_EQ(opened.error().text,
              path + ": cannot be made: " + IoFailureText(dos::kDiskWriteError));
  }
  EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{}) << "nothing left";
  Result<sqlite3*> missing = dos::OpenDatabaseForReading(path);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().dos_error, dos::kFileNotFound);
  Result<sqlite3*> made = dos::OpenDatabase(path, kSchema);
  ASSERT_TRUE(made) << made.error().text;
  sqlite3_close(*made);
}

}  // namespace
