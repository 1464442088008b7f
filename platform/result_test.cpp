// The lines at the top of result.h, compiled as they stand there.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/host_failure.h"

namespace {

struct HostSettings {
  std::string root;
};

// An empty path is the failing input; any other path becomes the root, so the path also decides
// how the save turns out.
Result<HostSettings> LoadHostSettings(const std::string& path) {
  if (path.empty()) return Fail(dos::kFileNotFound, "no settings file");
  return HostSettings{path};
}

// A root of "full" stands in for a full disk. The empty braces build a default Status, which holds
// no failure and so means success.
Status SaveHostSettings(const std::string& path, const HostSettings& settings) {
  if (settings.root == "full") return Fail(dos::kDiskWriteError, path + ": disk full");
  return {};
}

// Both exits hand on a bare Failure, which converts to Status although the load answers a Result
// of another type.
Status LoadAndSave(const std::string& path) {
  Result<HostSettings> settings = LoadHostSettings(path);
  if (!settings) return settings.error();
  TRY(SaveHostSettings(path, *settings));
  return {};
}

// An empty path stops at the load, "full" loads and then fails in the save through TRY, and
// "ferro.toml" passes both.
TEST(Result, TheHeadersExampleAnswersTheFirstFailure) {
  EXPECT_TRUE(LoadAndSave("ferro.toml"));
  Status missing = LoadAndSave("");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.dos_error(), dos::kFileNotFound);
  Status full = LoadAndSave("full");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().dos_error, dos::kDiskWriteError);
  EXPECT_EQ(full.error().text, "full: disk full");
}

TEST(Result, ADosErrorAnExitCodeAndAProgramRunAreKeptApart) {
  Failure ends = RunEnds(3);
  EXPECT_EQ(ends.exit_code, 3);
  EXPECT_EQ(ends.dos_error, dos::kOk);
  EXPECT_TRUE(EndsRun(Status(ends)));
  Failure dos_failure = Fail(dos::kAccessDenied, "refused");
  EXPECT_FALSE(EndsRun(Status(dos_failure)));
  // With no exit code set, the DOS error's number is used instead.
  EXPECT_EQ(ExitCodeOf(dos_failure), dos::Number(dos::kAccessDenied));
  // The 9 stays inside the run record, so this failure alone does not end the caller's run.
  Failure ran = ProgramFailed(dos::ProgramRun::Exited(9), "PKUNZIP ended with exit code 9");
  ASSERT_TRUE(ran.run);
  EXPECT_EQ(ran.run->exit_code(), 9);
  EXPECT_EQ(ran.dos_error, dos::kOk);
  EXPECT_FALSE(ran.exit_code);
}

// The kind of operation is passed along with the errno, and the text joins the path to the
// system's wording.
TEST(HostFailure, AnErrnoBecomesItsDosErrorAndNamesThePath) {
  Failure f = dos::HostFailure(dos::IoOp::kWrite, "/srv/fido/in/A.TIC", ENOSPC);
  EXPECT_EQ(f.dos_error, dos::kDiskWriteError);
  EXPECT_EQ(f.text, "/srv/fido/in/A.TIC: No space left on device");
  Failure read = dos::HostFailure(dos::IoOp::kRead, "/x", EIO);
  EXPECT_EQ(read.dos_error, dos::kDiskReadError);
  EXPECT_EQ(dos::DosFailure(dos::kFileNotFound, "/x").text, "/x: File not found");
}

}  // namespace
