// The example ferro.toml that ships, followed as its comments say: each
// section's commented settings uncommented in turn (and then all of them)
// must load and run on a node laid out as a sysop's. A commented line is
// a setting when it reads "# name = value" with name a key of its
// section; any other comment is prose.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config/host_settings.h"
#include "tests/support/sysop_node.h"

namespace {

struct ExampleLine {
  std::string text;
  std::string section;
  std::string key;         // "" for prose, a section header or a blank line
  bool commented = false;  // a setting shown as a comment
};

std::vector<ExampleLine> ReadExample() {
  const std::string text = ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/tools/ferro.toml");
  const std::regex header(R"(^\[([a-z_]+)\]\s*$)");
  const std::regex setting(R"(^(#\s*)?([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$)");
  std::vector<ExampleLine> lines;
  std::string section;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    ExampleLine line{text.substr(at, end - at), section, "", false};
    at = end + 1;
    std::smatch m;
    if (std::regex_match(line.text, m, header)) {
      section = line.section = m[1];
    } else if (std::regex_match(line.text, m, setting)) {
      line.key = m[2];
      line.commented = m[1].matched;
      // A typo in the example would otherwise pass for prose.
      EXPECT_TRUE(IsHostSettingKey(section, line.key))
          << "[" << section << "] " << line.text << ": no such setting";
    }
    lines.push_back(line);
  }
  return lines;
}

// The sections that show settings as comments, in the file's order.
std::vector<std::string> SectionsWithCommentedSettings(const std::vector<ExampleLine>& lines) {
  std::vector<std::string> sections;
  for (const ExampleLine& l : lines)
    if (l.commented && (sections.empty() || sections.back() != l.section))
      sections.push_back(l.section);
  return sections;
}

// The example with the commented settings of `sections` uncommented. A key
// already set in its section is switched: the line in force becomes the
// comment. The directories a sysop's machine has (the drives, binkd's
// outbound, the adapters) are made under `host`, where the values now lead.
std::string Followed(const std::vector<ExampleLine>& lines,
                     const std::vector<std::string>& sections, const std::string& host) {
  auto chosen = [&](const std::string& s) {
    for (const std::string& c : sections)
      if (c == s) return true;
    return false;
  };
  auto uncommented = [&](const ExampleLine& line) {
    for (const ExampleLine& l : lines)
      if (l.commented && l.section == line.section && l.key == line.key) return true;
    return false;
  };
  const std::regex absolute(R"re(^([A-Za-z_][A-Za-z0-9_]*\s*=\s*)"(/[^"]*)"(.*)$)re");
  std::string text;
  for (const ExampleLine& l : lines) {
    std::string out = l.text;
    if (!l.key.empty() && chosen(l.section)) {
      if (l.commented) {
        out = out.substr(out.find_first_not_of("# "));
        std::smatch m;
        if (std::regex_match(out, m, absolute)) {
          MakeDirs(host + m[2].str());
          out = m[1].str() + "\"" + host + m[2].str() + "\"" + m[3].str();
        }
      } else if (uncommented(l)) {
        out = "# " + out;
      }
    }
    text += out + "\n";
  }
  return text;
}

TEST(ShippedSettings, EveryCommentedSettingLoadsAndRunsWhenFollowed) {
  const std::vector<ExampleLine> lines = ReadExample();
  const std::vector<std::string> sections = SectionsWithCommentedSettings(lines);
  std::vector<std::vector<std::string>> cases;
  for (const std::string& s : sections) cases.push_back({s});
  cases.push_back(sections);
  for (const std::vector<std::string>& followed : cases) {
    std::string name;
    for (const std::string& s : followed) name += "[" + s + "]";
    SCOPED_TRACE(name);
    SysopNode node;
    node.Import();
    const std::string host = node.Sub("host");
    node.WriteSettings(Followed(lines, followed, host));

    Result<HostSettings> loaded = LoadHostSettings({node.Sub("ferro.toml"), true});
    ASSERT_TRUE(loaded) << loaded.error().text;
    const bool flow_files = loaded->outbound_mode == OutboundMode::kFlowFiles;
    // Followed, the [outbound] lines switch to binkd's outbound.
    EXPECT_EQ(flow_files, name.find("[outbound]") != std::string::npos);
    if (flow_files) {
      EXPECT_EQ(loaded->tic_directory, "") << "the default: OutboundPath of TICBBS.DAT";
    }

    node.Tic("A.TIC",
             {"Area FDNTEST", "File UPLOAD.TXT", "Desc An upload", "From 2:250/100",
              "Origin 2:250/100", "Pw UPLINK", "Seenby 2:250/100"},
             "UPLOAD.TXT", "upload bytes");
    RunResult run = node.Run();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(node.In().empty()) << run.out;
    if (flow_files) {
      EXPECT_TRUE(HostFileExists(loaded->bso_root + "/00fa0007.flo")) << run.out;
    }
  }
}

}  // namespace
