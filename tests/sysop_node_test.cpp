// Runs on a node laid out as a sysop lays one out (tests/support/sysop_node.h):
// data files from `ferrocfg import`, directories stored as typed into
// ferrocfg over lower-case host directories, ferro as the service user.
#include "tests/support/sysop_node.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/text.h"
#include "tests/support/small_node.h"

namespace {

const std::vector<std::string> kUploadTic = UplinkTic("FDNTEST", "UPLOAD.TXT");

struct Layout {
  const char* name;
  bool typed_into_ferrocfg;
  const char* outbound;  // ferro.toml's [outbound] mode
};

class SysopNodeRun : public testing::TestWithParam<Layout> {};

TEST_P(SysopNodeRun, ImportsListsAndForwardsOneFile) {
  SysopNode node;
  node.typed_into_ferrocfg = GetParam().typed_into_ferrocfg;
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + GetParam().outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT")) << r.out;
  EXPECT_TRUE(Has(ReadFileBytes(node.util().listing_file), "UPLOAD.TXT")) << r.out;
  EXPECT_TRUE(node.In().empty()) << r.out;
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << r.out;
  EXPECT_TRUE(Has(node.Log(), "Sending File To : 2:250/8")) << node.Log();
  struct stat st {};
  ASSERT_EQ(stat(node.Sub("FERRO.LOG").c_str(), &st), 0);
  if (RunningAsRoot()) {
    EXPECT_EQ(st.st_uid, 65534u) << "ferro ran as the service user";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SysopNodeRun,
                         testing::Values(Layout{"TypedAttaches", true, "msg"},
                                         Layout{"TypedFlowFiles", true, "bso"},
                                         Layout{"ImportedAttaches", false, "msg"},
                                         Layout{"ImportedFlowFiles", false, "bso"}),
                         [](const testing::TestParamInfo<Layout>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace

namespace {

// A step after the move that cannot be done (its file is another user's)
// is told with the file and the reason, waits in the journal, makes the
// run exit 69, and is done by the first run that can; nothing is sent
// twice.
struct BlockedStep {
  const char* name;
  const char* file;  // below the node directory, left to root
  const char* mode;
  const char* told;  // the line that names the file and the reason
  const char* done;  // what the file holds once the step is done
};

std::string Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return std::to_string(n);
}

class BlockedStepRun : public testing::TestWithParam<std::tuple<BlockedStep, Layout>> {};

TEST_P(BlockedStepRun, WaitsInTheJournalUntilARunCanDoIt) {
  const auto& [step, layout] = GetParam();
  SysopNode node;
  node.typed_into_ferrocfg = layout.typed_into_ferrocfg;
  node.settings_lines += "magic_file = \"" + node.Sub("MAGIC.LST") + "\"\n";
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + layout.outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  std::vector<std::string> tic = kUploadTic;
  tic.push_back("Magic UPLOAD");
  node.Tic("A.TIC", tic, "UPLOAD.TXT", "upload bytes");
  node.LeaveToRoot(step.file, step.mode);

  RunResult first = node.Run();
  EXPECT_EQ(first.exit_code, 69) << first.out << first.err;
  const std::string told = std::string(step.told) + node.Sub(step.file);
  // Named as the data files spell it: a magic file typed into ferrocfg is
  // upper case.
  EXPECT_TRUE(Has(UpperCase(node.Log()), UpperCase(told))) << told << "\n" << node.Log();
  EXPECT_TRUE(Has(first.err, "exit code 69")) << first.err;
  EXPECT_FALSE(ListDir(node.Sub("JOURNAL")).empty()) << first.out;
  EXPECT_TRUE(HostFileExists(node.util().file_path + "/UPLOAD.TXT"));

  node.GiveBack(step.file);
  RunResult second = node.Run();
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_TRUE(Has(ReadFileBytes(node.Sub(step.file)), step.done)) << second.out;
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << second.out;
  // Each step once: one listing entry, one magic line, one send per downlink.
  EXPECT_EQ(Occurrences(ReadFileBytes(node.util().listing_file), "UPLOAD.TXT"), "1");
  EXPECT_EQ(Occurrences(ReadFileBytes(node.Sub("MAGIC.LST")), "\r\n"), "1");
  EXPECT_EQ(Occurrences(node.Log(), "Sending File To : 2:250/8"), "1") << node.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BlockedStepRun,
    testing::Combine(
        testing::Values(BlockedStep{"Listing", "tribbs/FILES/UTIL/FILES.BBS", "644",
                                    "Listing Not Saved : ", "UPLOAD.TXT"},
                        BlockedStep{"Index", "tribbs/FILES/UTIL/FILES.IDX", "600",
                                    "Index Not Saved : ", "UPLOAD.TXT"},
                        BlockedStep{"Magic", "MAGIC.LST", "644", "Error Saving    : ", "UPLOAD"}),
        testing::Values(Layout{"Typed", true, "msg"}, Layout{"ImportedFlowFiles", false, "bso"})),
    [](const testing::TestParamInfo<std::tuple<BlockedStep, Layout>>& tested) {
      return std::string(std::get<0>(tested.param).name) + std::get<1>(tested.param).name;
    });

}  // namespace

namespace {

// A small file system mounted over a directory of the node for the test's
// lifetime (root only: CI runs as root, where a refused mount fails).
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, int kilobytes) : dir_(dir) {
    mounted_ = std::system(("mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                            "k,mode=0777 tmpfs '" + dir + "'")
                               .c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_ && std::system(("umount '" + dir_ + "'").c_str()) != 0) ADD_FAILURE() << dir_;
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// A full disk under the pass-through area: the file fits, its listing
// entry does not. Before, the console said "Disk Write Error", the log
// nothing, the run exited 0 and the entry was never written.
TEST(SysopNodeDiskFull, AListingEntryThatDoesNotFitIsWrittenOnceThereIsRoom) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  SysopNode node;
  node.Import();
  SmallDisk disk(node.Sub("pass"), 16);  // four pages
  ASSERT_TRUE(disk.mounted());
  WriteFileBytes(node.Sub("pass/FILES.LST"), "");
  WriteFileBytes(node.Sub("pass/FILLER"), std::string(3 * 4096, 'f'));
  std::vector<std::string> tic = kUploadTic;
  tic[0] = "Area PASSTHRU";
  node.Tic("A.TIC", tic, "UPLOAD.TXT", "upload bytes");

  RunResult full = node.Run();
  EXPECT_EQ(full.exit_code, 69) << full.out << full.err;
  EXPECT_TRUE(Has(node.Log(), "Listing Not Saved : ")) << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Left for Next Run: A.TIC - not listed")) << node.Log();
  EXPECT_EQ(ReadFileBytes(node.Sub("pass/FILES.LST")), "");
  EXPECT_EQ(ReadFileBytes(node.Sub("pass/UPLOAD.TXT")), "upload bytes");

  ASSERT_EQ(std::remove(node.Sub("pass/FILLER").c_str()), 0);
  RunResult room = node.Run();
  EXPECT_EQ(room.exit_code, 0) << room.out << room.err;
  EXPECT_EQ(Occurrences(ReadFileBytes(node.Sub("pass/FILES.LST")), "UPLOAD.TXT"), "1");
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << room.out;
  EXPECT_EQ(Occurrences(node.Log(), "Sending File To : 2:250/8"), "1") << node.Log();
}

}  // namespace

namespace {

// A received file named as one of the area's own files (its listing, its
// index, the magic-name listing, in any case) goes to HOLD with its TIC.
// Before, in an area without such a file yet, the sender's text became the
// listing, ours was appended to it, and it was sent on.
struct OwnName {
  const char* area;
  const char* file;
  const char* what;
};

class OwnNameRun : public testing::TestWithParam<OwnName> {};

TEST_P(OwnNameRun, GoesToHoldWithItsTic) {
  SysopNode node;
  node.settings_lines += "magic_file = \"" + node.Sub("MAGIC.LST") + "\"\n";
  node.Import();
  ASSERT_FALSE(HostFileExists(node.util().listing_file));  // the area has no listing yet
  std::vector<std::string> tic = kUploadTic;
  tic[0] = std::string("Area ") + GetParam().area;
  tic[1] = std::string("File ") + GetParam().file;
  node.Tic("A.TIC", tic, GetParam().file, "the sender's text");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(node.Log(), "Name Refused    : " + UpperCase(GetParam().file) +
                                  " is the name of " + GetParam().what))
      << node.Log();
  EXPECT_EQ(ReadFileBytes(node.Sub("HOLD/" + UpperCase(GetParam().file))), "the sender's text");
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/A.TIC")));
  EXPECT_TRUE(node.In().empty());
  EXPECT_FALSE(HostFileExists(node.util().listing_file));
  EXPECT_FALSE(HostFileExists(node.Sub("pass/FILES.LST")));
  EXPECT_FALSE(Has(node.Log(), "Sending File To")) << node.Log();
}

INSTANTIATE_TEST_SUITE_P(Names, OwnNameRun,
                         testing::Values(OwnName{"FDNTEST", "FILES.BBS", "the area's listing"},
                                         OwnName{"FDNTEST", "files.idx", "the area's index"},
                                         OwnName{"PASSTHRU", "Files.Lst", "the area's listing"},
                                         OwnName{"PASSTHRU", "MAGIC.LST",
                                                 "the magic-name listing"}),
                         [](const testing::TestParamInfo<OwnName>& tested) {
                           std::string name =
                               std::string(tested.param.area) + "_" + tested.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace

namespace {

// A payload with a second name elsewhere (a hard link) is not taken: it
// goes to HOLD as it is, as a symbolic link does, and its TIC after it.
TEST(SysopNodeInbound, AHardLinkedFileGoesToHoldUntouched) {
  SysopNode node;
  node.Import();
  WriteFileBytes(node.Sub("elsewhere.txt"), "someone else's");
  node.Tic("A.TIC", kUploadTic);
  ASSERT_EQ(::link(node.Sub("elsewhere.txt").c_str(), node.Sub("in/UPLOAD.TXT").c_str()), 0);
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(node.Log(), "Hard Link       : UPLOAD.TXT has 2 names")) << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Not a Plain File : UPLOAD.TXT - moved to HOLD as it is"));
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/UPLOAD.TXT")));
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/A.TIC")));
  EXPECT_FALSE(HostFileExists(node.util().file_path + "/UPLOAD.TXT"));
  EXPECT_EQ(ReadFileBytes(node.Sub("elsewhere.txt")), "someone else's");
}

// A directory in the inbound is named in the log, never passed over in
// silence: one named as a TIC, and one a TIC names as its file.
TEST(SysopNodeInbound, ADirectoryInTheInboundIsTold) {
  SysopNode node;
  node.Import();
  MakeDirs(node.Sub("in/ODD.TIC"));
  MakeDirs(node.Sub("in/UPLOAD.TXT"));
  node.Tic("A.TIC", kUploadTic);
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(node.Log(), "Not a TIC File  : ODD.TIC is a directory - passed over"))
      << node.Log();
  EXPECT_TRUE(Has(node.Log(), "Not a Plain File : UPLOAD.TXT - moved to HOLD as it is"))
      << node.Log();
  EXPECT_FALSE(Has(node.Log(), "Waiting For File")) << node.Log();
  EXPECT_TRUE(HostFileExists(node.Sub("HOLD/A.TIC")));
  EXPECT_TRUE(HostFileExists(node.Sub("in/ODD.TIC")));
}

}  // namespace

namespace {

// A flow-file hub run that cannot write its TICs (an outbound another user
// owns) leaves every downlink's TIC name on record, in one mark; the run
// that can writes each TIC under the name on record, or under another when
// a file of another program took that name meanwhile, and sends each once.
struct NamedBefore {
  const char* name;
  bool name_taken;  // another program's file took the first name between the runs
};

class FlowFileNamesRun : public testing::TestWithParam<NamedBefore> {};

// The "TicFor" marks of the journal's one record: downlink -> TIC name.
std::map<std::string, std::string> RecordedTicNames(const SysopNode& node) {
  std::map<std::string, std::string> names;
  const std::vector<std::string> records = ListDir(node.Sub("JOURNAL"));
  if (records.size() != 1) return names;
  std::istringstream lines(ReadFileBytes(node.Sub("JOURNAL/" + records[0])));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, downlink, tic;
    if (words >> keyword >> downlink >> tic && keyword == "TicFor") names[downlink] = tic;
  }
  return names;
}

TEST_P(FlowFileNamesRun, TicsLeftUnwrittenAreWrittenUnderTheirRecordedNames) {
  SysopNode node;
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings("[outbound]\nmode = \"bso\"\nroot = \"" + node.Sub("binkd/outbound") + "\"\n");
  node.Tic("A.TIC", kUploadTic, "UPLOAD.TXT", "upload bytes");
  node.LeaveToRoot("out", "755");
  RunResult first = node.Run();
  EXPECT_EQ(first.exit_code, 69) << first.out << first.err;
  const std::map<std::string, std::string> names = RecordedTicNames(node);
  ASSERT_EQ(names.size(), 2u) << first.out << node.Log();
  EXPECT_EQ(ListDir(node.Sub("out")), std::vector<std::string>{});

  node.GiveBack("out");
  const std::string taken = names.begin()->second;
  if (GetParam().name_taken) WriteFileBytes(node.Sub("out/" + taken), "another program's file");
  RunResult second = node.Run();
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err << node.Log();
  EXPECT_EQ(ListDir(node.Sub("JOURNAL")), std::vector<std::string>{}) << second.out;
  std::string flow_lines;
  for (const std::string& f : ListDir(node.Sub("binkd/outbound")))
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".flo") == 0)
      flow_lines += ReadFileBytes(node.Sub("binkd/outbound/" + f));
  for (const auto& [downlink, tic] : names) {
    const bool moved_on = GetParam().name_taken && tic == taken;
    EXPECT_EQ(Occurrences(flow_lines, "/" + tic + "\n"), moved_on ? "0" : "1")
        << downlink << " " << tic << "\n"
        << flow_lines;
    if (!moved_on) {
      EXPECT_TRUE(Has(ReadFileBytes(node.Sub("out/" + tic)), "\r\nFile UPLOAD.TXT\r\n"));
    }
  }
  if (GetParam().name_taken) {
    EXPECT_EQ(ReadFileBytes(node.Sub("out/" + taken)), "another program's file");
  }
  // Each downlink's file and TIC once.
  EXPECT_EQ(Occurrences(flow_lines, "\n^"), "2") << flow_lines;
  EXPECT_EQ(Occurrences(flow_lines, "UPLOAD.TXT\n"), "2") << flow_lines;
  EXPECT_EQ(ListDir(node.Sub("out")).size(), GetParam().name_taken ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Outbound, FlowFileNamesRun,
                         testing::Values(NamedBefore{"NamesFree", false},
                                         NamedBefore{"ANameTaken", true}),
                         [](const testing::TestParamInfo<NamedBefore>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
