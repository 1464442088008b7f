// The lines a forwarded or hatched TIC carries on, on a node laid out as a
// sysop lays one out: the node's own Path line counted in universal time
// whatever the node's time zone, Origin and Area passed on whole, an Area
// no record can hold set aside, and an area that names none of the node's
// addresses sending from the main one. Each in both outbound modes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/message_bytes.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

const std::string kArea27 = "FTN.NODEDIFF.WEEKLY.UPDATES";
const std::string kArea30 = "FTN.NODEDIFF.WEEKLY.UPDATES.XY";
const std::string kArea31 = "FTN.NODEDIFF.WEEKLY.UPDATES.XYZ";

// The instant every run is faked at, in the zone the run is given, and the
// Path line of 2:250/1 at that instant.
constexpr const char* kLocalTime = "2026-03-07 14:05:09";

struct Case {
  const char* name;
  const char* tz;
  std::string area;    // the TIC's Area
  std::string origin;  // the TIC's Origin
  // An [[areas]] table added to the node document, or none.
  std::string area_record;
  bool held;  // set aside with "Area Name Too Long"
  // Lines every forwarded TIC holds, whole.
  std::vector<std::string> want;
};

std::string PassThroughArea(const std::string& name, bool with_aka) {
  return "\n[[areas]]\nname = \"" + name +
         "\"\nbbs_area = 0\ndownlinks = [\"2:250/7\", \"2:250/8\"]\n" +
         (with_aka ? "use_aka = \"2:250/1\"\n" : "");
}

const std::string kUtcPath = "Path 2:250/1 1772892309 Sat Mar  7 14:05:09 2026 UTC";

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // The same local time in four zones: four instants.
    {"Utc", "TZ=UTC", "FDNTEST", "2:250/100", "", false, {kUtcPath}},
    {"NewYork",
     "TZ=America/New_York",
     "FDNTEST",
     "2:250/100",
     "",
     false,
     {"Path 2:250/1 1772910309 Sat Mar  7 19:05:09 2026 UTC"}},
    {"Tokyo",
     "TZ=Asia/Tokyo",
     "FDNTEST",
     "2:250/100",
     "",
     false,
     {"Path 2:250/1 1772859909 Sat Mar  7 05:05:09 2026 UTC"}},
    {"Berlin",
     "TZ=Europe/Berlin",
     "FDNTEST",
     "2:250/100",
     "",
     false,
     {"Path 2:250/1 1772888709 Sat Mar  7 13:05:09 2026 UTC"}},
    {"PointOrigin", "TZ=UTC", "FDNTEST", "2:9999/1042.12", "", false, {"Origin 2:9999/1042.12"}},
    {"DomainOrigin", "TZ=UTC", "FDNTEST", "2:250/1@fidonet", "", false, {"Origin 2:250/1@fidonet"}},
    {"Area27",
     "TZ=UTC",
     kArea27,
     "2:250/100",
     PassThroughArea(kArea27, true),
     false,
     {"Area " + kArea27, "From 2:250/1"}},
    {"Area30",
     "TZ=UTC",
     kArea30,
     "2:250/100",
     PassThroughArea(kArea30, true),
     false,
     {"Area " + kArea30}},
    // Even a wildcard record that would take it never forwards it cut.
    {"Area31", "TZ=UTC", kArea31, "2:250/100", PassThroughArea("FTN.*", true), true, {}},
    {"AreaWithoutAka",
     "TZ=UTC",
     "NOAKA",
     "2:250/100",
     PassThroughArea("NOAKA", false),
     false,
     {"Area NOAKA", "From 2:250/1", kUtcPath, "Seenby  2:250/1"}},
};

struct Mode {
  const char* name;
  const char* outbound;  // ferro.toml's [outbound] mode
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

const Mode kModes[] = {{"Attaches", "msg"}, {"FlowFiles", "bso"}};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// The TICs of the outbound directory, each as its lines.
std::vector<std::vector<std::string>> OutboundTics(const SysopNode& node) {
  std::vector<std::vector<std::string>> tics;
  for (const std::string& name : ListDir(node.Sub("out")))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TIC")
      tics.push_back(LinesOf(ReadFileBytes(node.Sub("out/" + name))));
  return tics;
}

void SetUpNode(SysopNode& node, const std::string& area_record, const Mode& mode) {
  node.areas += area_record;
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + mode.outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
}

class TicLinesRun : public testing::TestWithParam<std::tuple<Case, Mode>> {};

TEST_P(TicLinesRun, ForwardedTicCarriesTheLines) {
  const Case& c = std::get<0>(GetParam());
  const Mode& mode = std::get<1>(GetParam());
  SysopNode node;
  SetUpNode(node, c.area_record, mode);
  node.Tic("A.TIC",
           {"Area " + c.area, "File UPLOAD.TXT", "Desc An upload", "From 2:250/100",
            "Origin " + c.origin, "Crc 1A2B3C4D", "Pw UPLINK",
            "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC", "Seenby 2:250/100"},
           "UPLOAD.TXT", "upload bytes");
  RunResult r = node.Run({}, kLocalTime, {c.tz});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(node.In().empty()) << r.out;
  std::vector<std::vector<std::string>> tics = OutboundTics(node);
  if (c.held) {
    EXPECT_TRUE(Has(r.out, "Area Name Too Long : " + c.area + "\n")) << r.out;
    EXPECT_TRUE(Has(node.Log(), "Area Name Too Long : " + c.area + "\r\n")) << node.Log();
    EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"A.TIC", "UPLOAD.TXT"}));
    EXPECT_TRUE(tics.empty());
    return;
  }
  ASSERT_EQ(tics.size(), 2u) << r.out;
  for (const std::vector<std::string>& tic : tics) {
    // The uplink's Path line first, then the node's own.
    EXPECT_TRUE(HasLine(tic, "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC"));
    for (const std::string& line : c.want) EXPECT_TRUE(HasLine(tic, line)) << line;
  }
  if (std::string(mode.outbound) == "msg") {
    // The attaches come from the node's address too.
    for (int n = 2; n <= 5; ++n) {
      std::string m = ReadFileBytes(node.Sub("netmail/" + std::to_string(n) + ".msg"));
      ASSERT_GE(m.size(), 190u) << n;
      EXPECT_EQ(Word(m, 168), 1) << n;    // origin node
      EXPECT_EQ(Word(m, 172), 250) << n;  // origin net
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TicLinesRun,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kModes)),
                         [](const testing::TestParamInfo<std::tuple<Case, Mode>>& tested) {
                           return std::string(std::get<0>(tested.param).name) +
                                  std::get<1>(tested.param).name;
                         });

// Hatching writes its TICs with the same Path line, and takes an area
// name up to the record's width.
class HatchLinesRun : public testing::TestWithParam<Mode> {};

TEST_P(HatchLinesRun, HatchedTicCarriesTheWholeAreaAndAUniversalPath) {
  SysopNode node;
  SetUpNode(node, PassThroughArea(kArea30, false), GetParam());
  WriteFileBytes(node.Sub("NEW.ZIP"), "abc");
  RunResult r = node.Run({"SEND", "/FNEW.ZIP", "/A" + kArea30, "/DNew", "/S2:250/7"}, kLocalTime,
                         {"TZ=America/New_York"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::vector<std::string>> tics = OutboundTics(node);
  ASSERT_EQ(tics.size(), 1u) << r.out;
  EXPECT_TRUE(HasLine(tics[0], "Area " + kArea30));
  EXPECT_TRUE(HasLine(tics[0], "Path 2:250/1 1772910309 Sat Mar  7 19:05:09 2026 UTC"));

  r = node.Run({"SEND", "/FNEW.ZIP", "/A" + kArea31, "/DNew", "/S2:250/7"}, kLocalTime, {"TZ=UTC"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Area Name Too Long : " + kArea31 + " - nothing hatched\n")) << r.out;
  EXPECT_EQ(OutboundTics(node).size(), 1u) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Modes, HatchLinesRun, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<Mode>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
