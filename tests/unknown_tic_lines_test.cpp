// TIC lines whose keyword Ferro does not know: with [tics] pass_unknown
// each goes on to every forwarded TIC, in its order, as it came; without
// it (the classic, and what htick expects by default) none does. The lines
// each node writes anew never travel as they came: Pw, To, From, Created
// (Path and Seenby lines go on in their own places, as ever).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::vector<std::string> kTic = {
    "Area FDNTEST",     "File UPLOAD.TXT",
    "Desc An upload",   "App FileGate 1.0 xyz",
    "LDesc Long",       "From 2:250/100",
    "To 2:250/1",       "Origin 2:250/100",
    "Pw UPLINK",        "Created by htick 1.9",
    "Magicname UPL",    "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC",
    "Seenby 2:250/100", "X-Unknown-Key\tvalue with\ttabs  "};

struct Case {
  const char* name;
  const char* settings;
  std::vector<std::string> present;  // lines of each forwarded TIC, in this order
  std::vector<std::string> absent;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"Classic",
     "",
     {"Desc An upload\r\nLDesc Long\r\nCRC"},
     {"App ", "Magicname", "X-Unknown-Key", "htick", "Pw UPLINK", "To 2:250/1"}},
    {"PassedOn",
     "[tics]\npass_unknown = true\n",
     {"Desc An upload\r\nApp FileGate 1.0 xyz\r\nLDesc Long\r\nMagicname UPL\r\n"
      "X-Unknown-Key value with\ttabs  \r\nCRC"},  // one blank after the keyword, as LDesc
     {"htick", "Pw UPLINK", "To 2:250/1", "From 2:250/100"}},
};

class UnknownTicLines : public testing::TestWithParam<Case> {};

TEST_P(UnknownTicLines, GoOnToEveryDownlinkOnlyWithTheSetting) {
  SysopNode node;
  node.Import();
  node.WriteSettings(GetParam().settings);
  node.Tic("A.TIC", kTic, "UPLOAD.TXT", "upload bytes");
  RunResult r = node.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> tics;
  for (const std::string& name : ListDir(node.Sub("out")))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TIC") tics.push_back(name);
  ASSERT_EQ(tics.size(), 2u) << r.out;
  for (const std::string& name : tics) {
    std::string text = ReadFileBytes(node.Sub("out/" + name));
    for (const std::string& part : GetParam().present)
      EXPECT_TRUE(Has(text, part)) << part << "\n" << text;
    for (const std::string& part : GetParam().absent)
      EXPECT_FALSE(Has(text, part)) << part << "\n" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, UnknownTicLines, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
