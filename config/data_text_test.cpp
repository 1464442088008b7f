#include "config/data_text.h"

#include <gtest/gtest.h>

namespace {

template <size_t N>
std::string Bytes(const std::array<uint8_t, N>& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), N);
}

// Records as old files hold them: reserved bytes set, the tail of a
// shortened text, a flag stored as 0xFF, a freed downlink slot that keeps
// its net and node, a password with bytes after it.
DataFiles WornFiles() {
  DataFiles f;
  SystemConfig c;
  for (size_t i = 840; i < 849; ++i) c.raw[i] = uint8_t(0xA0 + i);
  c.raw[1] = 'X';  // after the length byte: a text that was longer once
  c.BbsName = "";
  c.MainAka = {2, 250, 100, 0};
  c.LogFile = "C:\\FERRO\\FERRO.LOG";
  c.OriginLine = "Caf\x82 \x9B Board";  // CP437 letters beyond ASCII
  f.settings =
      record::DecodeRecord<SystemConfig>(record::EncodeRecord(c).data(), kSystemConfigSize);

  AreaRecord a;
  a.AreaName = "FDNUTIL";
  a.Downlinks[0] = {2, 250, 1, 0};
  a.Downlinks[1] = {0, 250, 2, 0};  // freed: zone 0, the rest kept
  a.Downlinks[2] = {2, 250, 3, 0};
  a.raw[289] = 0xFF;  // Overwrite, stored as 0xFF
  for (size_t i = 292; i < 321; ++i) a.raw[i] = 0x55;
  AreaRecord plain;
  plain.AreaName = "PLAIN";
  plain.BbsAreaNumber = -2;
  AreaRecord freed;  // nothing else beyond its fields but a freed slot
  freed.AreaName = "FREED";
  freed.Downlinks[1] = {0, 250, 2, 0};
  f.areas = std::vector<AreaRecord>{
      record::DecodeRecord<AreaRecord>(record::EncodeRecord(a).data(), 321), plain, plain, freed};

  NodeRecord n;
  n.Address = {2, 250, 7, 0};
  n.raw[8] = 3;
  std::copy_n("OLDPASS", 7, n.raw.begin() + 9);
  n.Password = "NEW";  // over a longer one: its tail stays
  n.RoutingType = 2;
  f.nodes = std::vector<NodeRecord>{
      record::DecodeRecord<NodeRecord>(record::EncodeRecord(n).data(), 120)};

  UplinkRecord u;
  u.Address = {1, 1, 1, 3};
  u.Password = "UPPW";
  u.AreaListFile = "C:\\FIDO\\AREAS.NA";
  f.uplinks = std::vector<UplinkRecord>{u};
  f.archivers = DefaultArchiverCommands();
  return f;
}

template <class Rec>
std::vector<std::string> AllBytes(const std::optional<std::vector<Rec>>& list) {
  std::vector<std::string> out;
  for (const Rec& r : *list) out.push_back(Bytes(record::EncodeRecord(r)));
  return out;
}

void ExpectSameBytes(const DataFiles& a, const DataFiles& b) {
  EXPECT_EQ(Bytes(record::EncodeRecord(*a.settings)), Bytes(record::EncodeRecord(*b.settings)));
  EXPECT_EQ(Bytes(record::EncodeRecord(*a.archivers)), Bytes(record::EncodeRecord(*b.archivers)));
  EXPECT_EQ(AllBytes(a.areas), AllBytes(b.areas));
  EXPECT_EQ(AllBytes(a.nodes), AllBytes(b.nodes));
  EXPECT_EQ(AllBytes(a.uplinks), AllBytes(b.uplinks));
}

TEST(DataText, ExportThenImportGivesTheSameBytes) {
  DataFiles files = WornFiles();
  std::string text = FormatDataText(files, Passwords::kIncluded);
  ReadDataText read = ParseDataText(text);
  ASSERT_TRUE(read.errors.empty()) << read.errors[0].line << ": " << read.errors[0].text << "\n"
                                   << text;
  ExpectSameBytes(files, read.files);
  // A record its fields say all of has no raw bytes.
  size_t plain = text.find("name = \"PLAIN\"");
  EXPECT_EQ(text.substr(plain, text.find("\n[[", plain) - plain).find("raw"), std::string::npos)
      << text;
  EXPECT_NE(text.find("origin_line = \"Caf\u00e9 \u00a2 Board\""), std::string::npos) << text;
  EXPECT_NE(text.find("downlinks = [\"2:250/1\", \"\", \"2:250/3\"]"), std::string::npos) << text;
}

TEST(DataText, PasswordsAreLeftOutAndTheHeldOnesKept) {
  DataFiles files = WornFiles();
  std::string text = FormatDataText(files, Passwords::kLeftOut);
  EXPECT_EQ(text.find("password"), std::string::npos) << text;
  EXPECT_EQ(text.find("OLDPASS"), std::string::npos);
  EXPECT_EQ(text.find("5550505721"), std::string::npos);  // "UPPW" in hex
  ReadDataText read = ParseDataText(text);
  ASSERT_TRUE(read.errors.empty());
  EXPECT_EQ((*read.files.nodes)[0].Password, "");
  KeepHeldPasswords(files, read);
  ExpectSameBytes(files, read.files);

  // A node the files do not hold gets no password.
  DataFiles other;
  other.nodes = std::vector<NodeRecord>{};
  ReadDataText again = ParseDataText(text);
  KeepHeldPasswords(other, again);
  EXPECT_EQ((*again.files.nodes)[0].Password, "");
}

TEST(DataText, ARecordWithoutRawGetsZerosBeyondItsFields) {
  ReadDataText read = ParseDataText(
      "[[areas]]\nname = \"NEWAREA\"\nbbs_area = 12\ndownlinks = [\"2:250/1\", "
      "\"1:1/1.5@fidonet\"]\n");
  ASSERT_TRUE(read.errors.empty()) << read.errors[0].text;
  AreaRecord want;
  want.AreaName = "NEWAREA";
  want.BbsAreaNumber = 12;
  want.Downlinks[0] = {2, 250, 1, 0};
  want.Downlinks[1] = {1, 1, 1, 5};
  EXPECT_EQ(Bytes(record::EncodeRecord((*read.files.areas)[0])), Bytes(record::EncodeRecord(want)));
  EXPECT_FALSE(read.files.settings);
  EXPECT_FALSE(read.files.nodes);
}

TEST(DataText, EveryMistakeIsListedWithItsLine) {
  const std::string text =
      "[settings]\n"
      "bbs_name = \"" +
      std::string(41, 'B') +
      "\"\n"                     // 2: longer than 40
      "main_aka = \"2:5020\"\n"  // 3: no node
      "hub_mode = 1\n"           // 4: not true/false
      "colour = \"blue\"\n"      // 5: no such field
      "\n"
      "[[areas]]\n"
      "name = \"A\"\n"
      "bbs_area = 40000\n"            // 9: beyond 16 bits signed
      "downlinks = [\"2:1/1\", 7]\n"  // 10: not a text
      "raw = \"00ff\"\n"              // 11: not 321 bytes
      "\n"
      "[[nodes]]\n"
      "address = \"2:250/99999\"\n"  // 14: node beyond 16 bits
      "routing = -1\n"               // 15
      "\n"
      "[robots]\n";  // 17: no such part
  ReadDataText read = ParseDataText(text);
  std::vector<int> lines;
  for (const TextNote& e : read.errors) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 9, 10, 11, 14, 15, 17}));
  ASSERT_EQ(read.errors.size(), 10u);
  EXPECT_EQ(read.errors[0].text, "bbs_name: is 41 characters, the field holds 40");
  EXPECT_EQ(read.errors[1].text, "main_aka: \"2:5020\" is not an address");
  EXPECT_EQ(read.errors[3].text, "settings: no field is called colour");
}

TEST(DataText, ADocumentThatIsNotTomlNamesItsLine) {
  ReadDataText read = ParseDataText("[settings]\nbbs_name = \"open\n");
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_EQ(read.errors[0].line, 2);
}

TEST(DataText, LettersBeyondAsciiAreTakenOnlyInsideQuotesAndComments) {
  struct Case {
    std::string text;
    int error_line;  // 0: taken
  };
  const Case cases[] = {
      {"# caf\u00e9\n[settings]\nbbs_name = \"caf\u00e9\" # \u00e9\n", 0},
      {"[settings]\norigin_line = \"\"\"x\u00e9\"\"\"\nbbs_name = '\u00e9'\n", 0},
      {"[settings]\nbbs_name = \"a\\\"\u00e9\"\n", 0},
      {"[[areas]]\nna\u028Cme = \"A\"\n", 2},
      {"[settings]\nbbs_name = \"x\"\nhub_mode = tru\u00e9\n", 3},
      {"[settings]\norigin_line = \"\"\"a\nb\"\"\"\"\n\u00e9 = 1\n", 4},
      {"[settings]\norigin_line = \"\"\"a \\\n  \u00e9\"\"\"\n", 3},
      {"[settings]\norigin_line = \"\"\"a \\\n  b\u00e9\"\"\"\n", 0},
  };
  for (const Case& c : cases) {
    ReadDataText read = ParseDataText(c.text);
    if (c.error_line == 0) {
      EXPECT_TRUE(read.errors.empty()) << c.text << read.errors[0].text;
    } else {
      ASSERT_EQ(read.errors.size(), 1u) << c.text;
      EXPECT_EQ(read.errors[0].line, c.error_line) << c.text;
      EXPECT_EQ(read.errors[0].text, "a character outside quotes must be ASCII");
    }
  }
}

TEST(DataText, TwoAreasOfOneNameAreTakenWithAWarning) {
  ReadDataText read = ParseDataText("[[areas]]\nname = \"SAME\"\n\n[[areas]]\nname = \"SAME\"\n");
  EXPECT_TRUE(read.errors.empty());
  ASSERT_EQ(read.files.areas->size(), 2u);
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_EQ(read.warnings[0].line, 4);
}

}  // namespace
