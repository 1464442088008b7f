#include "config/host_settings.h"

// toml++ is used header-only and without exceptions: a parse failure is a
// value like every other failure here. It is included here and in config/data_text.cpp.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include <cctype>
#include <functional>

#include "common/fido_address.h"
#include "config/toml_guard.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_path.h"

namespace {

std::string Where(std::string_view file, const toml::source_region& at, std::string_view key) {
  return std::string(file) + ":" + std::to_string(at.begin.line) + ":" +
         std::to_string(at.begin.column) + ": " + std::string(key);
}

// One key of the file: its dotted name and how its value is taken. A taker
// answers "" when the value is good, else what is wrong with it.
struct SettingKey {
  const char* name;
  std::function<std::string(const toml::node&, HostSettings*)> take;
};

std::string TakeString(const toml::node& node, std::string* out) {
  const toml::value<std::string>* v = node.as_string();
  if (!v) return "must be a string";
  *out = v->get();
  return {};
}

template <class Enum>
std::string TakeWord(const toml::node& node,
                     std::initializer_list<std::pair<const char*, Enum>> words, Enum* out) {
  std::string word;
  if (std::string e = TakeString(node, &word); !e.empty()) return e;
  std::string allowed;
  for (const auto& [text, value] : words) {
    if (word == text) {
      *out = value;
      return {};
    }
    allowed += std::string(allowed.empty() ? "" : " or ") + "\"" + text + "\"";
  }
  return "must be " + allowed;
}

std::string TakeBool(const toml::node& node, bool* out) {
  const toml::value<bool>* v = node.as_boolean();
  if (!v) return "must be true or false";
  *out = v->get();
  return {};
}

std::string TakeCount(const toml::node& node, int64_t most, int64_t* out) {
  const toml::value<int64_t>* v = node.as_integer();
  if (!v) return "must be a whole number";
  if (v->get() < 0 || v->get() > most) return "must be from 0 to " + std::to_string(most);
  *out = v->get();
  return {};
}

// Exit codes, 1..255 each: 0 is always a clean run.
std::string TakeExitCodes(const toml::node& node, std::vector<int>* out) {
  const char* wanted = "must be a list of exit codes from 1 to 255, as [1]";
  const toml::array* list = node.as_array();
  if (!list) return wanted;
  std::vector<int> codes;
  for (const toml::node& item : *list) {
    const toml::value<int64_t>* v = item.as_integer();
    if (!v || v->get() < 1 || v->get() > 255) return wanted;
    codes.push_back(int(v->get()));
  }
  *out = std::move(codes);
  return {};
}

// A list of words, none empty.
std::string TakeWords(const toml::node& node, std::vector<std::string>* out) {
  const char* wanted = "must be a list of names in quotes, as [\"FERRO\"]";
  const toml::array* list = node.as_array();
  if (!list) return wanted;
  std::vector<std::string> words;
  for (const toml::node& item : *list) {
    const toml::value<std::string>* v = item.as_string();
    if (!v || v->get().empty()) return wanted;
    words.push_back(v->get());
  }
  *out = std::move(words);
  return {};
}

// A node address with zone, kept as FormatAddress writes it.
std::optional<std::string> NodeAddressText(std::string_view text) {
  std::optional<FidoAddress> a = ReadAddress(text);
  if (!a || a->zone == 0) return std::nullopt;
  return FormatAddress(*a);
}

std::string TakeAddresses(const toml::node& node, std::vector<std::string>* out) {
  const char* wanted = "must be a list of node addresses in quotes, as [\"2:250/100\"]";
  std::vector<std::string> words;
  if (!TakeWords(node, &words).empty()) return wanted;
  for (std::string& w : words) {
    std::optional<std::string> a = NodeAddressText(w);
    if (!a) return wanted;
    w = *a;
  }
  *out = std::move(words);
  return {};
}

// A table of node address -> robot name, as { "2:250/100" = "FileFix" }.
std::string TakeRobotNames(const toml::node& node, std::map<std::string, std::string>* out) {
  const char* wanted =
      "must be a table of node address = robot name, as { \"2:250/100\" = \"FileFix\" }";
  const toml::table* table = node.as_table();
  if (!table) return wanted;
  std::map<std::string, std::string> names;
  for (const auto& [key, value] : *table) {
    std::optional<std::string> a = NodeAddressText(key.str());
    const toml::value<std::string>* v = value.as_string();
    // A netmail's To field holds 35 characters.
    if (!a || !v || v->get().empty() || v->get().size() > 35) return wanted;
    names[*a] = v->get();
  }
  *out = std::move(names);
  return {};
}

// A umask as octal digits in a string ("002", "0027"). A TOML number is
// refused: 22 would read as decimal, not as the 022 a sysop means.
std::string TakeMask(const toml::node& node, std::optional<unsigned>* out) {
  const char* wanted = "must be octal digits in quotes, as \"027\"";
  const toml::value<std::string>* v = node.as_string();
  if (!v) return wanted;
  const std::string& digits = v->get();
  if (digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("01234567") != std::string::npos)
    return wanted;
  unsigned mask = unsigned(std::stoul(digits, nullptr, 8));
  if (mask > 0777) return "must be at most \"777\"";
  // A mask that takes anything from the owner makes a log, a journal,
  // listings or directories (WORK, HOLD) that ferro itself cannot use.
  if (mask & 0700)
    return "must leave the owner able to read and write (an owner digit of 0, as \"077\")";
  *out = mask;
  return {};
}

// A host directory: absolute, kept without a trailing separator.
std::string TakeAbsolutePath(const toml::node& node, std::string* out) {
  std::string path;
  if (std::string e = TakeString(node, &path); !e.empty()) return e;
  if (path.empty() || path[0] != '/') return "must be an absolute path";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  *out = path;
  return {};
}

// The same, or "" for the default that the key's comment names.
std::string TakeAbsolutePathOrDefault(const toml::node& node, std::string* out) {
  const toml::value<std::string>* v = node.as_string();
  if (v && v->get().empty()) {
    out->clear();
    return {};
  }
  return TakeAbsolutePath(node, out);
}

// An echo tag: printable ASCII without blanks, as tossers keep area tags.
bool IsEchoTag(std::string_view tag) {
  if (tag.empty() || tag.size() > 60) return false;
  for (char c : tag)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::string TakeEchoTag(const toml::node& node, bool empty_allowed, std::string* out) {
  std::string tag;
  if (std::string e = TakeString(node, &tag); !e.empty()) return e;
  if (!(empty_allowed && tag.empty()) && !IsEchoTag(tag))
    return "must be an echo tag: 1 to 60 printable characters without blanks";
  *out = tag;
  return {};
}

// [announce.areas]: FDNUTIL = "FILES.ANNOUNCE", one area each.
std::string TakeAnnounceAreas(const toml::node& node, HostSettings* s) {
  const toml::table* table = node.as_table();
  if (!table) return "must be a table of area = \"ECHO\"";
  for (const auto& [key, value] : *table) {
    std::string echo;
    if (std::string e = TakeEchoTag(value, true, &echo); !e.empty())
      return std::string(key.str()) + ": " + e;
    std::string area(key.str());
    for (char& c : area) c = char(std::toupper(static_cast<unsigned char>(c)));
    s->announce.areas[area] = echo;
  }
  return {};
}

std::string TakeNodeAddress(const toml::node& node, std::string* out) {
  std::string text;
  if (std::string e = TakeString(node, &text); !e.empty()) return e;
  if (!text.empty()) {
    std::optional<FidoAddress> a = ReadAddress(text);
    if (!a || a->zone == 0) return "must be an address with its zone, as \"2:250/1\", or \"\"";
  }
  *out = text;
  return {};
}

const std::vector<SettingKey>& Keys() {
  static const std::vector<SettingKey> keys = {
      {"netmail.attach_names",
       [](const toml::node& n, HostSettings* s) {
         return TakeWord(n, {{"host", AttachNames::kHost}, {"dos", AttachNames::kDos}},
                         &s->attach_names);
       }},
      {"scanner.clamav_database",
       [](const toml::node& n, HostSettings* s) { return TakeString(n, &s->clamav_database); }},
      {"scanner.clamscan_options",
       [](const toml::node& n, HostSettings* s) { return TakeString(n, &s->clamscan_options); }},
      {"scanner.virus_exit_codes",
       [](const toml::node& n, HostSettings* s) { return TakeExitCodes(n, &s->virus_exit_codes); }},
      {"limits.program_seconds",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{7} * 24 * 3600, &s->program_seconds);
       }},
      {"limits.unpack_ratio",
       [](const toml::node& n, HostSettings* s) { return TakeCount(n, 1000000, &s->unpack_ratio); }},
      {"limits.unpack_megabytes",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{1024} * 1024, &s->unpack_megabytes);
       }},
      {"journal.sync",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->journal_sync); }},
      {"receipt.check",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->receipt_check); }},
      {"receipt.still_arriving_minutes",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{7} * 24 * 60, &s->still_arriving_minutes);
       }},
      {"receipt.orphan_hours",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{365} * 24, &s->orphan_hours);
       }},
      {"tics.write_size",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->write_size); }},
      {"dupes.check",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->dupe_check); }},
      {"dupes.days",
       [](const toml::node& n, HostSettings* s) { return TakeCount(n, 36500, &s->dupe_days); }},
      {"dupes.action",
       [](const toml::node& n, HostSettings* s) {
         return TakeWord(n, {{"hold", false}, {"delete", true}}, &s->dupes_deleted);
       }},
      {"history.days",
       [](const toml::node& n, HostSettings* s) { return TakeCount(n, 36500, &s->history_days); }},
      {"loops.prevent",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->prevent_loops); }},
      {"senders.require_passwords",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->require_passwords); }},
      {"names.long_in_pass_through",
       [](const toml::node& n, HostSettings* s) {
         return TakeBool(n, &s->long_names_in_pass_through);
       }},
      {"hatch.to_area_downlinks",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->hatch_to_area_downlinks); }},
      {"bbs.without_tribbs",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->without_tribbs); }},
      {"netmail.kludges",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->netmail_kludges); }},
      {"tics.pass_unknown",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->pass_unknown_tic_lines); }},
      {"announce.directory",
       [](const toml::node& n, HostSettings* s) {
         return TakeAbsolutePathOrDefault(n, &s->announce.directory);
       }},
      {"announce.template",
       [](const toml::node& n, HostSettings* s) {
         return TakeAbsolutePathOrDefault(n, &s->announce.template_file);
       }},
      {"announce.echo",
       [](const toml::node& n, HostSettings* s) { return TakeEchoTag(n, true, &s->announce.echo); }},
      {"announce.areas", TakeAnnounceAreas},
      {"announce.to",
       [](const toml::node& n, HostSettings* s) { return TakeNodeAddress(n, &s->announce.to); }},
      {"announce.packet_password",
       [](const toml::node& n, HostSettings* s) {
         std::string e = TakeString(n, &s->announce.packet_password);
         if (e.empty() && s->announce.packet_password.size() > 8)
           return std::string("must be at most 8 characters");
         return e;
       }},
      {"announce.origin",
       [](const toml::node& n, HostSettings* s) { return TakeString(n, &s->announce.origin); }},
      {"robot.names",
       [](const toml::node& n, HostSettings* s) { return TakeWords(n, &s->robot_names); }},
      {"robot.commands",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->robot_commands); }},
      {"robot.forward_requests",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->forward_requests); }},
      {"robot.uplink_robots",
       [](const toml::node& n, HostSettings* s) { return TakeRobotNames(n, &s->uplink_robots); }},
      {"autocreate.nodes",
       [](const toml::node& n, HostSettings* s) { return TakeAddresses(n, &s->autocreate_nodes); }},
      {"autocreate.bbs_area",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, 32767, &s->autocreate_bbs_area);
       }},
      {"autocreate.use_aka",
       [](const toml::node& n, HostSettings* s) {
         std::string text;
         if (std::string e = TakeString(n, &text); !e.empty()) return e;
         if (text.empty()) {
           s->autocreate_use_aka.clear();
           return std::string();
         }
         std::optional<std::string> a = NodeAddressText(text);
         if (!a) return std::string("must be a node address in quotes, or \"\" for the main address");
         s->autocreate_use_aka = *a;
         return std::string();
       }},
      {"programs.adapters",
       [](const toml::node& n, HostSettings* s) {
         std::string directory;
         std::string e = TakeString(n, &directory);
         if (e.empty() && !directory.empty() && directory[0] != '/')
           return std::string("must be an absolute path, or \"\" for none");
         s->adapter_directory = directory;
         return e;
       }},
      {"files.umask",
       [](const toml::node& n, HostSettings* s) { return TakeMask(n, &s->creation_mask); }},
      {"log.time_stamps",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->log.time_stamps); }},
      {"log.json",
       [](const toml::node& n, HostSettings* s) {
         std::string e = TakeString(n, &s->log_json_file);
         if (e.empty() && !s->log_json_file.empty() && s->log_json_file[0] != '/')
           return std::string("must be an absolute path, or \"\" for none");
         return e;
       }},
      {"log.run_lines",
       [](const toml::node& n, HostSettings* s) { return TakeBool(n, &s->log_run_lines); }},
      {"log.text",
       [](const toml::node& n, HostSettings* s) {
         return TakeWord(n, {{"dos", LogText::kDos}, {"unix", LogText::kUnix}}, &s->log.text);
       }},
      {"outbound.mode",
       [](const toml::node& n, HostSettings* s) {
         return TakeWord(n, {{"msg", OutboundMode::kMessages}, {"bso", OutboundMode::kFlowFiles}},
                         &s->outbound_mode);
       }},
      {"outbound.root",
       [](const toml::node& n, HostSettings* s) {
         return TakeAbsolutePathOrDefault(n, &s->bso_root);
       }},
      {"outbound.default_zone",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, 4095, &s->bso_default_zone);
       }},
      {"outbound.tic_directory",
       [](const toml::node& n, HostSettings* s) {
         return TakeAbsolutePathOrDefault(n, &s->tic_directory);
       }},
      {"outbound.busy_wait_seconds",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{24} * 3600, &s->busy_wait_seconds);
       }},
      {"outbound.stale_busy_minutes",
       [](const toml::node& n, HostSettings* s) {
         return TakeCount(n, int64_t{7} * 24 * 60, &s->stale_busy_minutes);
       }},
      {"senders.accept_unknown",
       [](const toml::node& n, HostSettings* s) {
         bool accept = false;
         std::string e = TakeBool(n, &accept);
         s->unknown_senders = accept ? UnknownSenders::kAccept : UnknownSenders::kRefuse;
         return e;
       }},
  };
  return keys;
}

// [drives]: one letter each, naming an absolute host directory.
Status TakeDrives(const toml::table& drives, std::string_view file, HostSettings* s) {
  for (const auto& [key, node] : drives) {
    std::string name = "drives." + std::string(key.str());
    std::string where = Where(file, key.source(), name);
    if (key.str().size() != 1 || !std::isalpha(static_cast<unsigned char>(key.str()[0])))
      return ExitWith(1, where + ": a drive is one letter");
    std::string root;
    if (std::string e = TakeString(node, &root); !e.empty()) return ExitWith(1, where + ": " + e);
    if (root.empty() || root[0] != '/') return ExitWith(1, where + ": must be an absolute path");
    char letter = char(std::toupper(static_cast<unsigned char>(key.str()[0])));
    s->drives[letter] = root;
    s->directories.push_back({where, root});
  }
  return {};
}

const SettingKey* FindKey(std::string_view name) {
  for (const SettingKey& k : Keys())
    if (name == k.name) return &k;
  return nullptr;
}

bool IsSection(std::string_view name) {
  if (name == "drives") return true;
  for (const SettingKey& k : Keys())
    if (std::string_view(k.name).substr(0, name.size() + 1) == std::string(name) + ".") return true;
  return false;
}

}  // namespace

std::string AnnounceSettings::EchoOf(const std::string& area) const {
  auto it = areas.find(area);
  return it != areas.end() ? it->second : echo;
}

bool IsHostSettingKey(std::string_view section, std::string_view key) {
  if (section == "drives")
    return key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]));
  return FindKey(std::string(section) + "." + std::string(key)) != nullptr;
}

std::vector<std::string> HostSettingKeys() {
  std::vector<std::string> names;
  for (const SettingKey& k : Keys()) names.push_back(k.name);
  return names;
}

Result<HostSettings> ParseHostSettings(std::string_view text, std::string_view file_name) {
  if (int line = LineOfNonAsciiOutsideStrings(text))
    return ExitWith(1, std::string(file_name) + ":" + std::to_string(line) +
                           ": syntax error: a character outside quotes must be ASCII");
  toml::parse_result parsed = toml::parse(text, file_name);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    return ExitWith(
        1, Where(file_name, e.source(), "syntax error") + ": " + std::string(e.description()));
  }
  HostSettings settings;
  const toml::table& top = parsed.table();
  for (const auto& [section_key, section_node] : top) {
    std::string section(section_key.str());
    const toml::table* table = section_node.as_table();
    if (!table) {
      return ExitWith(1, Where(file_name, section_key.source(), section) +
                             (IsSection(section) ? ": must be a [section]" : ": unknown key"));
    }
    if (section == "drives") {
      TRY(TakeDrives(*table, file_name, &settings));
      continue;
    }
    for (const auto& [key, node] : *table) {
      std::string name = section + "." + std::string(key.str());
      const SettingKey* known = FindKey(name);
      if (!known) return ExitWith(1, Where(file_name, key.source(), name) + ": unknown key");
      if (std::string e = known->take(node, &settings); !e.empty())
        return ExitWith(1, Where(file_name, key.source(), name) + ": " + e);
      if (name == "announce.directory" && !settings.announce.directory.empty())
        settings.directories.push_back(
            {Where(file_name, key.source(), name), settings.announce.directory});
      // The adapter directory must exist, as a drive's must.
      if (name == "programs.adapters" && !settings.adapter_directory->empty())
        settings.directories.push_back(
            {Where(file_name, key.source(), name), *settings.adapter_directory});
    }
  }
  return settings;
}

SettingsSource ChooseSettingsFile(const std::string& explicit_path) {
  if (!explicit_path.empty()) return {explicit_path, true};
  std::string from_environment = dos::GetEnv("FERRO_CONFIG");
  if (!from_environment.empty()) return {from_environment, true};
  return {kHostSettingsFileName, false};
}

Result<HostSettings> LoadHostSettings(const SettingsSource& source) {
  Result<std::string> text = dos::ReadWholeFile(source.path);
  const dos::DosError e = text.dos_error();
  HostSettings settings;
  if (e == dos::kFileNotFound && !source.required) {
    // No file: the defaults.
  } else if (!text) {
    return Fail(e, source.path + ": cannot be read (DOS error " + std::to_string(dos::Number(e)) +
                       ": " + dos::SystemWording(e) + ")");
  } else {
    Result<HostSettings> parsed = ParseHostSettings(*text, source.path);
    if (!parsed) return parsed.error();
    settings = std::move(parsed).value();
  }
  settings.source_path = source.path;
  for (const HostSettings::DirectoryPlace& place : settings.directories) {
    Result<uint8_t> attributes = dos::GetAttributes(place.path);
    if (!attributes || !(*attributes & dos::kAttrDirectory))
      return ExitWith(1, place.where + ": no such directory: " + place.path);
  }
  std::string attach = dos::GetEnv("FERRO_ATTACH_NAMES");
  if (!attach.empty())
    settings.attach_names =
        dos::EqualNoCase(attach, "dos") ? AttachNames::kDos : AttachNames::kHost;
  std::string database = dos::GetEnv("FERRO_CLAMAV_DB");
  if (!database.empty()) settings.clamav_database = database;
  std::string options = dos::GetEnv("FERRO_CLAMSCAN_OPTIONS");
  if (!options.empty()) settings.clamscan_options = options;
  return settings;
}
