#include "config/host_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/node_kit/temp_node.h"

namespace {

TEST(HostSettings, AnEmptyFileGivesTheDefaults) {
  Result<HostSettings> s = ParseHostSettings("", "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_TRUE(s->drives.empty());
  EXPECT_EQ(s->attach_names, AttachNames::kHost);
  EXPECT_EQ(s->unknown_senders, UnknownSenders::kRefuse);
  // An orphan TIC waits a day unless told otherwise.
  EXPECT_EQ(s->orphan_hours, 24);
  EXPECT_EQ(s->virus_exit_codes, std::vector<int>{1});
}

TEST(HostSettings, ReadsEveryKey) {
  Result<HostSettings> s = ParseHostSettings(
      "[drives]\nc = \"/srv/dos/c\"\nD = \"/srv/dos/d\"\n"
      "[netmail]\nattach_names = \"dos\"\n"
      "[scanner]\nclamav_database = \"/var/lib/clamav\"\nclamscan_options = \"--quiet\"\n"
      "virus_exit_codes = [1, 13, 255]\n"
      "[senders]\naccept_unknown = true\n"
      "[limits]\nprogram_seconds = 30\nunpack_ratio = 0\nunpack_megabytes = 5\n"
      "[receipt]\norphan_hours = 0\n",
      "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_EQ(s->drives.at('C'), "/srv/dos/c");
  EXPECT_EQ(s->drives.at('D'), "/srv/dos/d");
  EXPECT_EQ(s->attach_names, AttachNames::kDos);
  EXPECT_EQ(s->clamav_database, "/var/lib/clamav");
  EXPECT_EQ(s->clamscan_options, "--quiet");
  EXPECT_EQ(s->virus_exit_codes, (std::vector<int>{1, 13, 255}));
  EXPECT_EQ(s->unknown_senders, UnknownSenders::kAccept);
  EXPECT_EQ(s->program_seconds, 30);
  EXPECT_EQ(s->unpack_ratio, 0);
  EXPECT_EQ(s->unpack_megabytes, 5);
  EXPECT_EQ(s->orphan_hours, 0);
  ASSERT_EQ(s->directories.size(), 2u);
  EXPECT_EQ(s->directories[1].where, "ferro.toml:2:1: drives.c");
}

// The settings of the host's own conventions: where the adapters are, the
// creation mask, the log's form. Unset, each keeps what ferro did before.
TEST(HostSettings, ReadsTheHostConventions) {
  Result<HostSettings> none = ParseHostSettings("", "ferro.toml");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->adapter_directory.has_value());
  EXPECT_FALSE(none->creation_mask.has_value());
  EXPECT_FALSE(none->log.time_stamps);
  EXPECT_EQ(none->log.text, LogText::kDos);

  struct Case {
    const char* text;
    std::optional<std::string> adapters;
    std::optional<unsigned> mask;
  } cases[] = {
      {"[programs]\nadapters = \"/opt/ferro/adapters\"\n", "/opt/ferro/adapters", {}},
      {"[programs]\nadapters = \"\"\n", "", {}},
      {"[files]\numask = \"002\"\n", {}, 02u},
      {"[files]\numask = \"0027\"\n", {}, 027u},
  };
  for (const Case& c : cases) {
    Result<HostSettings> s = ParseHostSettings(c.text, "ferro.toml");
    ASSERT_TRUE(s) << c.text << s.error().text;
    EXPECT_EQ(s->adapter_directory, c.adapters) << c.text;
    EXPECT_EQ(s->creation_mask, c.mask) << c.text;
  }
  Result<HostSettings> log =
      ParseHostSettings("[log]\ntime_stamps = true\ntext = \"unix\"\n", "ferro.toml");
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->log.time_stamps);
  EXPECT_EQ(log->log.text, LogText::kUnix);
}

TEST(HostSettings, EveryMistakeIsOneLineWithFileLineColumnAndKey) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"[netmail]\nattach_names = \"dos\"\natach = 1\n",
       "ferro.toml:3:1: netmail.atach: unknown key"},
      {"[netmial]\nattach_names = \"dos\"\n", "ferro.toml:2:1: netmial.attach_names: unknown key"},
      {"verbose = true\n", "ferro.toml:1:1: verbose: unknown key"},
      {"netmail = 1\n", "ferro.toml:1:1: netmail: must be a [section]"},
      {"[netmail]\nattach_names = 1\n", "ferro.toml:2:1: netmail.attach_names: must be a string"},
      {"[netmail]\nattach_names = \"unc\"\n",
       "ferro.toml:2:1: netmail.attach_names: must be \"host\" or \"dos\""},
      {"[senders]\n  accept_unknown = \"yes\"\n",
       "ferro.toml:2:3: senders.accept_unknown: must be true or false"},
      {"[drives]\nCD = \"/srv\"\n", "ferro.toml:2:1: drives.CD: a drive is one letter"},
      {"[drives]\nC = \"srv/c\"\n", "ferro.toml:2:1: drives.C: must be an absolute path"},
      {"[drives]\nC = 5\n", "ferro.toml:2:1: drives.C: must be a string"},
      {"[netmail\n", "ferro.toml:1:"},
      {"[programs]\nadapters = \"adapters\"\n",
       "ferro.toml:2:1: programs.adapters: must be an absolute path, or \"\" for none"},
      {"[files]\numask = \"0o22\"\n", "ferro.toml:2:1: files.umask: must be octal digits"},
      {"[files]\numask = \"8\"\n", "ferro.toml:2:1: files.umask: must be octal digits"},
      {"[files]\numask = \"1777\"\n", "ferro.toml:2:1: files.umask: must be at most"},
      {"[files]\numask = \"777\"\n", "ferro.toml:2:1: files.umask: must leave the owner able"},
      {"[files]\numask = \"0100\"\n", "ferro.toml:2:1: files.umask: must leave the owner able"},
      {"[files]\numask = 22\n", "ferro.toml:2:1: files.umask: must be octal digits in quotes"},
      {"[log]\ntext = \"utf-8\"\n", "ferro.toml:2:1: log.text: must be \"dos\" or \"unix\""},
      {"[limits]\nprogram_seconds = -1\n",
       "ferro.toml:2:1: limits.program_seconds: must be from 0 to"},
      {"[limits]\nunpack_ratio = 1.5\n",
       "ferro.toml:2:1: limits.unpack_ratio: must be a whole number"},
      {"[scanner]\nclamav_database = \"x\"\nclamav_database = \"y\"\n", "ferro.toml:3:"},
      {"[scanner]\nvirus_exit_codes = 1\n",
       "ferro.toml:2:1: scanner.virus_exit_codes: must be a list of exit codes from 1 to 255"},
      {"[scanner]\nvirus_exit_codes = [1, 0]\n",
       "ferro.toml:2:1: scanner.virus_exit_codes: must be a list of exit codes from 1 to 255"},
      {"[scanner]\nvirus_exit_codes = [256]\n",
       "ferro.toml:2:1: scanner.virus_exit_codes: must be a list of exit codes from 1 to 255"},
      {"[outbound]\nmode = \"flo\"\n", "ferro.toml:2:1: outbound.mode: must be \"msg\" or \"bso\""},
      {"[outbound]\nroot = \"var/binkd\"\n",
       "ferro.toml:2:1: outbound.root: must be an absolute path"},
      {"[receipt]\norphan_hours = 8761\n",
       "ferro.toml:2:1: receipt.orphan_hours: must be from 0 to 8760"},
      {"[outbound]\ndefault_zone = 4096\n",
       "ferro.toml:2:1: outbound.default_zone: must be from 0 to 4095"},
      {"[outbound]\ntic_directory = \"out\"\n",
       "ferro.toml:2:1: outbound.tic_directory: must be an absolute path"},
      // A letter beyond ASCII outside quotes: refused before the TOML reader
      // sees it (it is unsafe on some of them).
      {"[netmail]\n# \xc3\xa9 in a comment is fine\nattach_names\xca\x8c = \"dos\"\n",
       "ferro.toml:3: syntax error: a character outside quotes must be ASCII"},
  };
  for (const Case& c : cases) {
    Result<HostSettings> s = ParseHostSettings(c.text, "ferro.toml");
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error().text.find(c.want), 0u) << c.text << "\n gave: " << s.error().text;
    EXPECT_EQ(s.error().text.find('\n'), std::string::npos) << s.error().text;
  }
}

TEST(HostSettings, LoadingChecksDirectoriesAndLetsTheEnvironmentWin) {
  TempDir tmp;
  MakeDirs(tmp.Sub("c"));
  WriteFileBytes(tmp.Sub("good.toml"),
                 "[drives]\nC = \"" + tmp.Sub("c") + "\"\n[netmail]\nattach_names = \"dos\"\n");
  WriteFileBytes(tmp.Sub("bad.toml"), "[drives]\nC = \"" + tmp.Sub("nowhere") + "\"\n");

  Result<HostSettings> good = LoadHostSettings({tmp.Sub("good.toml"), true});
  ASSERT_TRUE(good) << good.error().text;
  EXPECT_EQ(good->attach_names, AttachNames::kDos);

  Result<HostSettings> bad = LoadHostSettings({tmp.Sub("bad.toml"), true});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text,
            tmp.Sub("bad.toml") + ":2:1: drives.C: no such directory: " + tmp.Sub("nowhere"));

  // A named adapter directory must exist too.
  WriteFileBytes(tmp.Sub("adapters.toml"),
                 "[programs]\nadapters = \"" + tmp.Sub("nowhere") + "\"\n");
  Result<HostSettings> no_adapters = LoadHostSettings({tmp.Sub("adapters.toml"), true});
  ASSERT_FALSE(no_adapters);
  EXPECT_EQ(no_adapters.error().text,
            tmp.Sub("adapters.toml") +
                ":2:1: programs.adapters: no such directory: " + tmp.Sub("nowhere"));

  // A file that is not there: the defaults, unless it was named.
  EXPECT_TRUE(LoadHostSettings({tmp.Sub("none.toml"), false}));
  EXPECT_FALSE(LoadHostSettings({tmp.Sub("none.toml"), true}));

  setenv("FERRO_ATTACH_NAMES", "host", 1);
  setenv("FERRO_CLAMAV_DB", "/elsewhere", 1);
  Result<HostSettings> overridden = LoadHostSettings({tmp.Sub("good.toml"), true});
  unsetenv("FERRO_ATTACH_NAMES");
  unsetenv("FERRO_CLAMAV_DB");
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden->attach_names, AttachNames::kHost);
  EXPECT_EQ(overridden->clamav_database, "/elsewhere");
}

// The example that ships is a file the parser takes, with the defaults.
TEST(HostSettings, TheShippedExampleReadsWithTheRecommendedSettings) {
  std::string text = ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/tools/ferro.toml");
  ASSERT_FALSE(text.empty());
  Result<HostSettings> s = ParseHostSettings(text, "tools/ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_EQ(s->attach_names, AttachNames::kHost);
  EXPECT_EQ(s->unknown_senders, UnknownSenders::kRefuse);
  EXPECT_EQ(s->program_seconds, 600);
  EXPECT_EQ(s->orphan_hours, 48);
  // What we recommend is on, a board-less node is not assumed.
  EXPECT_TRUE(s->receipt_check && s->write_size && s->dupe_check && s->prevent_loops &&
              s->require_passwords && s->long_names_in_pass_through && s->hatch_to_area_downlinks &&
              s->netmail_kludges);
  EXPECT_FALSE(s->without_tribbs);
  EXPECT_FALSE(s->dupes_deleted);
  // A binkd root cannot be guessed: the attach messages stay until the sysop names one.
  EXPECT_EQ(s->outbound_mode, OutboundMode::kMessages);
}

TEST(HostSettings, TheFlowFileOutboundIsReadWithItsDefaults) {
  Result<HostSettings> s = ParseHostSettings(
      "[outbound]\nmode = \"bso\"\nroot = \"/var/spool/binkd/out/\"\n", "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_EQ(s->outbound_mode, OutboundMode::kFlowFiles);
  EXPECT_EQ(s->bso_root, "/var/spool/binkd/out");
  EXPECT_EQ(s->bso_default_zone, 0);
  EXPECT_EQ(s->tic_directory, "");
  EXPECT_EQ(s->busy_wait_seconds, 60);
  EXPECT_EQ(s->stale_busy_minutes, 120);
}

// "" is the default that the example's comments name: no root set yet,
// and the TICs in OutboundPath of TICBBS.DAT.
TEST(HostSettings, AnEmptyOutboundPathMeansItsDefault) {
  Result<HostSettings> s = ParseHostSettings(
      "[outbound]\nmode = \"bso\"\nroot = \"\"\ntic_directory = \"\"\n", "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_EQ(s->bso_root, "");
  EXPECT_EQ(s->tic_directory, "");
}

TEST(HostSettings, KnowsItsKeysBySection) {
  const struct {
    const char* section;
    const char* key;
    bool known;
  } cases[] = {
      {"outbound", "tic_directory", true},
      {"outbound", "tic_dir", false},
      {"drives", "C", true},
      {"drives", "CD", false},
      {"programs", "adapters", true},
      {"netmail", "mode", false},
      {"nosuch", "mode", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsHostSettingKey(c.section, c.key), c.known) << c.section << "." << c.key;
}

// The manual cannot fall behind the program: every key the settings table
// knows is described under its section of ferro.toml(5), and the page
// describes no key the program does not take.
TEST(HostSettings, TheManualPageDescribesEveryKey) {
  const std::string page = ReadFileBytes(std::string(FERRO_SOURCE_DIR) + "/doc/ferro.toml.5.scd");
  ASSERT_FALSE(page.empty());
  // "## [section]" starts a section; a line starting with "*key* =" names
  // its keys, several on one line when they share a text.
  std::vector<std::string> described;
  std::string section;
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    const std::string line = page.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("# ")) section.clear();
    if (line.starts_with("## [") && line.back() == ']') section = line.substr(4, line.size() - 5);
    if (section.empty() || !line.starts_with("*")) continue;
    for (size_t at = 0; (at = line.find('*', at)) != std::string::npos;) {
      size_t close = line.find('*', at + 1);
      if (close == std::string::npos) break;
      const std::string word = line.substr(at + 1, close - at - 1);
      if (line.compare(close + 1, 3, " = ") == 0) described.push_back(section + "." + word);
      at = close + 1;
    }
  }
  for (const std::string& key : HostSettingKeys())
    EXPECT_NE(std::find(described.begin(), described.end(), key), described.end())
        << key << " is not in doc/ferro.toml.5.scd";
  for (const std::string& key : described) {
    const size_t dot = key.find('.');
    if (key.substr(0, dot) == "drives") continue;  // a letter in the page's words
    EXPECT_TRUE(IsHostSettingKey(key.substr(0, dot), key.substr(dot + 1)))
        << key << " is described but is no setting";
  }
}

}  // namespace

namespace {

TEST(HostSettings, ReadsTheAnnouncementsAndTheirMistakes) {
  Result<HostSettings> s = ParseHostSettings(
      "[announce]\necho = \"FILES.ANNOUNCE\"\nto = \"2:250/9\"\npacket_password = \"PW\"\n"
      "[announce.areas]\nfdnutil = \"UTIL.ANNOUNCE\"\nQUIET = \"\"\n[tics]\npass_unknown = true\n",
      "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_FALSE(s->announce.On()) << "no directory";
  EXPECT_EQ(s->announce.EchoOf("FDNUTIL"), "UTIL.ANNOUNCE");
  EXPECT_EQ(s->announce.EchoOf("QUIET"), "");
  EXPECT_EQ(s->announce.EchoOf("OTHER"), "FILES.ANNOUNCE");
  EXPECT_TRUE(s->pass_unknown_tic_lines);
  EXPECT_FALSE(ParseHostSettings("", "f")->pass_unknown_tic_lines);
  for (const char* bad :
       {"[announce]\necho = \"TWO WORDS\"\n", "[announce]\nto = \"250/9\"\n",
        "[announce]\npacket_password = \"NINECHARS\"\n", "[announce]\ndirectory = \"relative\"\n",
        "[announce]\nareas = 1\n", "[announce.areas]\nX = 1\n"}) {
    Result<HostSettings> r = ParseHostSettings(bad, "ferro.toml");
    EXPECT_FALSE(r) << bad;
    if (!r) {
      EXPECT_EQ(r.error().text.rfind("ferro.toml:", 0), 0u) << r.error().text;
    }
  }
}

}  // namespace

TEST(HostSettings, ReadsTheRobotAndAutocreateSettings) {
  Result<HostSettings> s = ParseHostSettings(
      "[robot]\nnames = [\"FileFix\"]\ncommands = true\nforward_requests = true\n"
      "uplink_robots = { \"2:250/100\" = \"AllFix\" }\n"
      "[autocreate]\nnodes = [\"2:250/100.0\"]\nbbs_area = 3\nuse_aka = \"2:250/1\"\n",
      "ferro.toml");
  ASSERT_TRUE(s) << s.error().text;
  EXPECT_EQ(s->robot_names, std::vector<std::string>{"FileFix"});
  EXPECT_TRUE(s->robot_commands && s->forward_requests);
  EXPECT_EQ(s->uplink_robots.at("2:250/100"), "AllFix");
  EXPECT_EQ(s->autocreate_nodes, std::vector<std::string>{"2:250/100"});
  EXPECT_EQ(s->autocreate_bbs_area, 3);
  EXPECT_EQ(s->autocreate_use_aka, "2:250/1");

  Result<HostSettings> classic = ParseHostSettings("", "ferro.toml");
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->robot_names, (std::vector<std::string>{"FERRO", "ALLFIX"}));
  EXPECT_FALSE(classic->robot_commands || classic->forward_requests);
  EXPECT_TRUE(classic->autocreate_nodes.empty());

  for (const char* bad :
       {"[robot]\nnames = \"FileFix\"\n", "[robot]\nnames = [\"\"]\n",
        "[autocreate]\nnodes = [\"garbage\"]\n", "[autocreate]\nnodes = [\"250/100\"]\n",
        "[robot]\nuplink_robots = { \"x\" = \"FileFix\" }\n"})
    EXPECT_FALSE(ParseHostSettings(bad, "ferro.toml")) << bad;
}
