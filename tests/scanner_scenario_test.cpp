// The virus scan on a node laid out as a sysop lays one out, with the real
// clamscan through the SCAN adapter: a database directory that is still
// empty (a new machine before freshclam) holds the file as not scanned; a
// real find (the EICAR test file) sends file and TIC to the bad-files
// directory, from where --bad --release brings them back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

// The EICAR test file, put together here so that this source is no find
// of its own.
std::string EicarBytes() {
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!" +
         "$H+H*";
}

// A signature database of one body signature, for the EICAR bytes.
std::string EicarDatabase() {
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : EicarBytes()) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return "Eicar-Test-Signature:0:0:" + hex + "\n";
}

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::vector<std::string> A08Tic() {
  return {"Area FDNTEST",     "File A08.ZIP", "Desc A file from the uplink", "From 2:250/100",
          "Origin 2:250/100", "Pw UPLINK",    "Path 2:250/100 1772891100",   "Seenby 2:250/100"};
}

struct ScanLayout {
  const char* name;
  const char* outbound;     // ferro.toml's [outbound] mode
  bool database_from_file;  // [scanner] clamav_database, else FERRO_CLAMAV_DB
};

class ScannerOnSysopNode : public testing::TestWithParam<ScanLayout> {
 protected:
  void SetUp() override {
    node_.settings_lines += "scan_files = true\nvirus_scanner = \"SCAN\"\n";
    node_.Import();
    MakeDirs(node_.Sub("clamav"));
    MakeDirs(node_.Sub("binkd/outbound"));
    std::string toml = std::string("[outbound]\nmode = \"") + GetParam().outbound +
                       "\"\nroot = \"" + node_.Sub("binkd/outbound") + "\"\n" +
                       "[programs]\nadapters = \"" + node_.CopyAdapters() + "\"\n";
    if (GetParam().database_from_file)
      toml += "[scanner]\nclamav_database = \"" + node_.Sub("clamav") + "\"\n";
    node_.WriteSettings(toml);
  }
  // A08.ZIP holding the member, and its TIC, in the inbound.
  void Arrive(const std::string& member, const std::string& bytes) {
    MakeDirs(node_.Sub("src"));
    WriteFileBytes(node_.Sub("src/" + member), bytes);
    Shell("cd '" + node_.Sub("src") + "' && zip -q ../in/A08.ZIP '" + member + "'");
    node_.Tic("A08.TIC", A08Tic());
  }
  RunResult Run(const std::vector<std::string>& args = {}) {
    std::vector<std::string> env;
    if (!GetParam().database_from_file) env.push_back("FERRO_CLAMAV_DB=" + node_.Sub("clamav"));
    return node_.Run(args, "2026-03-07 14:05:09", env);
  }

  SysopNode node_;
};

TEST_P(ScannerOnSysopNode, AnEmptyDatabaseHoldsFileAndTicAsNotScanned) {
  Arrive("README.TXT", "a clean file\r\n");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string why =
      "Not Scanned     : A08.ZIP - SCAN ended with exit code 2: LibClamAV Error: ";
  EXPECT_TRUE(Has(r.out, why)) << r.out;
  const std::string log = node_.Log();
  EXPECT_TRUE(Has(log, "Scanning...\r\n" + why)) << log;
  EXPECT_TRUE(Has(log, "No supported database files found")) << log;
  EXPECT_TRUE(Has(log, "\r\nMoving to Temp Directory for Sysop Review\r\n")) << log;
  EXPECT_FALSE(Has(log, "ALERT")) << log;
  EXPECT_EQ(ListDir(node_.Sub("HOLD")), (std::vector<std::string>{"A08.TIC", "A08.ZIP"}));
  EXPECT_TRUE(node_.In().empty());
  EXPECT_TRUE(ListDir(node_.Sub("bad")).empty());
  EXPECT_FALSE(Has(log, "Sending File To")) << log;

  // freshclam has run: the release and the next run import and forward it.
  WriteFileBytes(node_.Sub("clamav/eicar.ndb"), EicarDatabase());
  RunResult released = Run({"--release", "A08.TIC"});
  ASSERT_EQ(released.exit_code, 0) << released.out << released.err;
  RunResult next = Run();
  ASSERT_EQ(next.exit_code, 0) << next.out << next.err;
  EXPECT_TRUE(HostFileExists(node_.util().file_path + "/A08.ZIP")) << next.out;
  EXPECT_TRUE(node_.In().empty()) << next.out;
  EXPECT_TRUE(Has(node_.Log(), "Sending File To : 2:250/8")) << node_.Log();
}

TEST_P(ScannerOnSysopNode, AVirusGoesWithItsTicToBadFilesAndComesBackWithBadRelease) {
  WriteFileBytes(node_.Sub("clamav/eicar.ndb"), EicarDatabase());
  Arrive("EICAR.COM", EicarBytes());
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(Has(r.out,
                  "<> ALERT! <> ALERT! <>\n"
                  "Possible Virus Infection - Moving File to Bad File Area\n"))
      << r.out;
  const std::string log = node_.Log();
  EXPECT_TRUE(Has(log,
                  "Scanning...\r\n<> ALERT! <> ALERT! <>\r\n"
                  "Possible Virus Infection - Moving File Bad File Area\r\n"
                  "Virus Found     : A08.ZIP - Eicar-Test-Signature.UNOFFICIAL in EICAR.COM\r\n"))
      << log;
  EXPECT_EQ(ListDir(node_.Sub("bad")), (std::vector<std::string>{"A08.TIC", "A08.ZIP"}));
  EXPECT_TRUE(node_.In().empty());
  EXPECT_TRUE(ListDir(node_.Sub("HOLD")).empty());
  EXPECT_FALSE(Has(log, "Sending File To")) << log;

  // HOLD has none; --bad takes it from the bad-files directory.
  RunResult from_hold = Run({"--release", "A08.TIC"});
  EXPECT_EQ(from_hold.exit_code, 1);
  EXPECT_TRUE(Has(from_hold.out, "No TIC in HOLD matches A08.TIC")) << from_hold.out;
  RunResult released = Run({"--bad", "--release", "A08.TIC"});
  ASSERT_EQ(released.exit_code, 0) << released.out << released.err;
  EXPECT_TRUE(Has(released.out, "Released        : A08.TIC with A08.ZIP to the inbound\n"))
      << released.out;
  EXPECT_TRUE(Has(node_.Log(), "Releasing from the bad-files directory at ")) << node_.Log();
  EXPECT_EQ(node_.In(), (std::vector<std::string>{"A08.TIC", "A08.ZIP"}));
  EXPECT_TRUE(ListDir(node_.Sub("bad")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScannerOnSysopNode,
    testing::Values(ScanLayout{"AttachesDatabaseFromSettings", "msg", true},
                    ScanLayout{"FlowFilesDatabaseFromSettings", "bso", true},
                    ScanLayout{"AttachesDatabaseFromEnvironment", "msg", false},
                    ScanLayout{"FlowFilesDatabaseFromEnvironment", "bso", false}),
    [](const testing::TestParamInfo<ScanLayout>& tested) {
      return std::string(tested.param.name);
    });

// What an older run left: the TIC in the inbound, its file in the
// bad-files directory. --bad --release brings the file back beside it.
TEST(ScannerLeftovers, BadReleaseBringsAFileBackToItsTicInTheInbound) {
  SysopNode node;
  node.Import();
  node.Tic("A08.TIC", A08Tic());
  WriteFileBytes(node.Sub("bad/A08.ZIP"), "the file");
  WriteFileBytes(node.Sub("bad/OTHER.ZIP"), "another");
  RunResult r = node.Run({"--bad", "--release", "all"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Released        : A08.ZIP to the inbound, where its TIC A08.TIC waits\n"))
      << r.out;
  EXPECT_EQ(node.In(), (std::vector<std::string>{"A08.TIC", "A08.ZIP"}));
  EXPECT_EQ(ListDir(node.Sub("bad")), std::vector<std::string>{"OTHER.ZIP"});

  RunResult again = node.Run({"--bad", "--release", "all"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_TRUE(Has(again.out, "No TIC in the bad-files directory matches *.TIC\n")) << again.out;
}

// Another scanner's exit codes, by [scanner] virus_exit_codes: a code of
// the list is a find, any other but 0 a scan that failed.
struct ExitCodeCase {
  const char* name;
  int exit_code;
  const char* codes;  // the setting's value, "" for the default
  const char* where;  // "bad" or "HOLD"
  const char* line;   // the log line that says why
};

class OtherScanner : public testing::TestWithParam<ExitCodeCase> {};

TEST_P(OtherScanner, SortsFindsFromFailures) {
  const ExitCodeCase& c = GetParam();
  SysopNode node;
  node.settings_lines += "scan_files = true\nvirus_scanner = \"VSCAN /ALL\"\n";
  node.Import();
  MakeDirs(node.Sub("bin"));
  // Writes a find in clamscan's form (with an escape sequence in the name)
  // and a complaint, and answers the case's code.
  WriteFileBytes(node.Sub("bin/VSCAN"),
                 "#!/bin/sh\nprintf '/w/README.TXT: Some.Virus\\033[2J FOUND\\n'\n"
                 "echo 'cannot read the signatures' >&2\nexit " +
                     std::to_string(c.exit_code) + "\n");
  ::chmod(node.Sub("bin/VSCAN").c_str(), 0755);
  std::string toml = "[programs]\nadapters = \"" + node.Sub("bin") + "\"\n";
  if (*c.codes) toml += std::string("[scanner]\nvirus_exit_codes = ") + c.codes + "\n";
  node.WriteSettings(toml);
  std::vector<std::string> tic = A08Tic();
  tic[1] = "File README.TXT";
  node.Tic("A08.TIC", tic, "README.TXT", "text\r\n");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ListDir(node.Sub(c.where)), (std::vector<std::string>{"A08.TIC", "README.TXT"}));
  EXPECT_TRUE(node.In().empty());
  EXPECT_TRUE(Has(node.Log(), std::string(c.line) + "\r\n")) << node.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OtherScanner,
    testing::Values(
        ExitCodeCase{"OneIsAFind", 1, "", "bad", "Virus Found     : README.TXT - Some.Virus.[2J"},
        ExitCodeCase{"TwoIsAFailure", 2, "", "HOLD",
                     "Not Scanned     : README.TXT - VSCAN ended with exit code 2: cannot read the "
                     "signatures"},
        ExitCodeCase{"ThreeIsAFailure", 3, "", "HOLD",
                     "Not Scanned     : README.TXT - VSCAN ended with exit code 3: cannot read the "
                     "signatures"},
        ExitCodeCase{"ListedCodeIsAFind", 13, "[13, 14]", "bad",
                     "Virus Found     : README.TXT - Some.Virus.[2J"},
        ExitCodeCase{"OneOutsideTheListIsAFailure", 1, "[13]", "HOLD",
                     "Not Scanned     : README.TXT - VSCAN ended with exit code 1: cannot read the "
                     "signatures"}),
    [](const testing::TestParamInfo<ExitCodeCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
