// ferrocfg writes its data files whole or not at all: a full disk, a
// failing call or a crash at any call of a save, a delete or an import
// leaves each file as it was or as it should be, never a short one that
// ferro would then read as zeros; a failure is answered (never an end of
// the process from within) and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "config/data_file_names.h"
#include "configurator/data_files.h"
#include "configurator/data_transfer.h"
#include "tests/support/fault_injection.h"
#include "tools/node_kit/temp_node.h"

namespace {

const std::string kOld(849, 'o');
const std::string kNew(849, 'n');

int ExitCodeOf(const Status& s) {
  return s ? 0 : (s.dos_error() != dos::kOk ? dos::Number(s.dos_error()) : 1);
}

std::function<int()> SaveConfig() {
  return [] {
    std::vector<uint8_t> record(kNew.begin(), kNew.end());
    return ExitCodeOf(SaveSingleRecord("TICBBS.DAT", record));
  };
}

// Files a write makes beside the data files and renames over them.
bool IsTemporary(const std::string& name) {
  return name.find(".$$$") != std::string::npos || name.rfind("~ferro", 0) == 0;
}

std::string TemporariesIn(const TempDir& dir) {
  std::string out;
  for (const std::string& name : ListDir(dir.path()))
    if (IsTemporary(name)) out += name + " ";
  return out;
}

// Every call of the undisturbed body failed (EIO, a full disk that stays
// full) and killed in turn; `check` looks at the directory after each.
void SweepEveryCall(
    const std::function<void(TempDir&)>& prepare, const std::function<int()>& body,
    const std::function<void(TempDir&, const std::string& what, bool killed)>& check) {
  TempDir ref;
  prepare(ref);
  ChildOutcome counted = RunWithFaults(ref.path(), FaultPlan{}, body, 30, true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  ASSERT_GT(counted.calls, 0u);
  for (uint64_t point = 1; point <= counted.calls; ++point) {
    for (FaultPlan plan : {FaultPlan(FaultAction::kFail, point, EIO),
                           FaultPlan(FaultAction::kFail, point, ENOSPC, true),
                           FaultPlan(FaultAction::kKill, point)}) {
      TempDir dir;
      prepare(dir);
      ChildOutcome out = RunWithFaults(dir.path(), plan, body);
      out.kinds = counted.kinds;
      ASSERT_FALSE(out.timed_out) << DescribeFault(plan, out);
      if (!out.killed) {
        // Ended by its own answer, never by a signal.
        EXPECT_TRUE(out.exit_code >= 0) << DescribeFault(plan, out);
      }
      check(dir, DescribeFault(plan, out), plan.action == FaultAction::kKill);
    }
  }
}

TEST(FaultConfigurator, ASavedRecordIsTheOldOrTheNewAtAnyFailureOrKill) {
  SweepEveryCall([](TempDir& d) { WriteFileBytes(d.Sub("TICBBS.DAT"), kOld); }, SaveConfig(),
                 [](TempDir& d, const std::string& what, bool killed) {
                   std::string now = ReadFileBytes(d.Sub("TICBBS.DAT"));
                   EXPECT_TRUE(now == kOld || now == kNew)
                       << what << ": " << now.size() << " bytes";
                   if (!killed) {
                     EXPECT_EQ(TemporariesIn(d), "") << what;
                   }
                 });
}

// Three area records, each one letter throughout (the list file holds
// records of its size, whatever is in them); the second one is deleted.
std::string Areas(const std::string& letters) {
  std::string out;
  for (char c : letters) out += std::string(kAreaRecordSize, c);
  return out;
}

TEST(FaultConfigurator, ADeleteLeavesTheOldListOrTheNewAndNoTemporaryFile) {
  SweepEveryCall(
      [](TempDir& d) { WriteFileBytes(d.Sub("TICAREAS.DAT"), Areas("ABC")); },
      [] {
        return ExitCodeOf(DeleteListRecord(kAreaFileName, "TICAREAS.$$$", kAreaRecordSize, 1));
      },
      [](TempDir& d, const std::string& what, bool killed) {
        std::string now = ReadFileBytes(d.Sub("TICAREAS.DAT"));
        EXPECT_TRUE(now == Areas("ABC") || now == Areas("AC"))
            << what << ": " << now.size() << " bytes";
        if (!killed) {
          EXPECT_EQ(TemporariesIn(d), "") << what;
        }
      });
}

TEST(FaultConfigurator, AnImportLeavesEachFileOldOrNewAndNoTemporaryFile) {
  const std::string doc =
      "[settings]\nbbs_name = \"New Board\"\nmain_aka = \"2:250/1\"\n\n"
      "[[areas]]\nname = \"FDNTEST\"\nbbs_area = 0\ndownlinks = [\"2:250/7\"]\n\n"
      "[[nodes]]\naddress = \"2:250/7\"\npassword = \"DOWN7\"\n";
  auto prepare = [&doc](TempDir& d) {
    WriteFileBytes(d.Sub("TICBBS.DAT"), kOld);
    WriteFileBytes(d.Sub("node.toml"), doc);
  };
  TempDir ref;
  prepare(ref);
  ASSERT_EQ(RunWithFaults(ref.path(), FaultPlan{}, [] { return ImportDataFiles("node.toml", ""); })
                .exit_code,
            0);
  SweepEveryCall(
      prepare, [] { return ImportDataFiles("node.toml", ""); },
      [&ref](TempDir& d, const std::string& what, bool killed) {
        for (const char* file :
             {kConfigFileName, kArchiverFileName, kAreaFileName, kNodeFileName}) {
          std::string now = HostFileExists(d.Sub(file)) ? ReadFileBytes(d.Sub(file)) : "(none)";
          std::string before = std::string(file) == kConfigFileName ? kOld : "(none)";
          EXPECT_TRUE(now == before || now == ReadFileBytes(ref.Sub(file)))
              << what << ": " << file << " " << now.size() << " bytes";
        }
        if (!killed) {
          EXPECT_EQ(TemporariesIn(d), "") << what;
        }
      });
}

TEST(FaultConfigurator, AReadOnlyConfigurationIsNotReplaced) {
  TempDir dir;
  WriteFileBytes(dir.Sub("TICBBS.DAT"), kOld);
  ::chmod(dir.Sub("TICBBS.DAT").c_str(), 0444);
  ChildOutcome out = RunWithFaults(dir.path(), FaultPlan{}, SaveConfig());
  EXPECT_EQ(out.exit_code, 5);  // access denied
  EXPECT_EQ(ReadFileBytes(dir.Sub("TICBBS.DAT")), kOld);
}

}  // namespace
