// The host settings file, ferro.toml: everything about the Linux side of a
// node that the binary data files have no room for. Both programs read it.
//
// The file is looked for as `--config FILE`, else $FERRO_CONFIG, else
// ferro.toml in the data directory; a node without one runs on the
// defaults. Every key has a default, an unknown key is an error (a typo
// must never silently do nothing), and the environment variables that set
// the same things keep working and win over the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// How a file-attach message names its file.
enum class AttachNames {
  kHost,  // the host path, real spelling: what Linux mailers read
  kDos,   // the DOS form on a mapped drive, for a mailer under the emulator
};

// How FERRO.LOG is written.
enum class LogText {
  kDos,   // CP437 with CR LF line ends, as DOS readers take it
  kUnix,  // UTF-8 with LF line ends, for less, grep and logrotate
};
struct LogStyle {
  bool time_stamps = false;  // each line led by an ISO 8601 time stamp
  LogText text = LogText::kDos;
};

// What a TIC from a node with no record in TICPASS.DAT gets.
enum class UnknownSenders {
  kRefuse,  // left in the inbound, as a wrong password is
  kAccept,  // the classic way: no record, no password check
};

// Where forwarded and hatched files go to the mailer.
enum class OutboundMode {
  kMessages,   // "msg": two file-attach messages per downlink in the netmail directory
  kFlowFiles,  // "bso": two lines per downlink in its Binkley-style flow file
};

// [announce]: the new files of a run posted as echomail, one message per
// area, in a type-2+ packet the sysop's tosser reads. Off while `directory`
// is "" or no area names an echo.
struct AnnounceSettings {
  std::string directory;      // host directory of the packets: the tosser's inbound
  std::string template_file;  // host path of the message text; "" the built-in one
  std::string echo;           // the echo of every area without its own; "" none
  // Area name (upper case) -> echo tag; "" keeps that area out.
  std::map<std::string, std::string> areas;
  std::string to;               // the packet's destination; "" the area's own address
  std::string packet_password;  // up to 8 characters, "" none
  std::string origin;           // the Origin line's text; "" OriginLine, else BbsName

  bool On() const { return !directory.empty() && (!echo.empty() || !areas.empty()); }
  // The echo that area's files go to, "" none.
  std::string EchoOf(const std::string& area) const;
};

struct HostSettings {
  // The file the settings were read from, as chosen (it may be missing).
  std::string source_path;
  // Drive letter (upper case) -> host directory, as the emulator mounts it.
  std::map<char, std::string> drives;
  AttachNames attach_names = AttachNames::kHost;
  // Handed to the scanner adapter as FERRO_CLAMAV_DB and
  // FERRO_CLAMSCAN_OPTIONS.
  std::string clamav_database;
  std::string clamscan_options;
  // [scanner] virus_exit_codes: the scanner's exit codes that mean a virus
  // was found; any other code but 0 means the file was not scanned.
  std::vector<int> virus_exit_codes = {1};
  UnknownSenders unknown_senders = UnknownSenders::kRefuse;

  // Bounds on the external programs: a run that takes longer, or an unpack
  // that writes more than the archive's size times `unpack_ratio` (and at
  // most `unpack_megabytes`), is stopped and the file held for the sysop.
  // 0 means no bound.
  int64_t program_seconds = 600;
  int64_t unpack_ratio = 100;
  int64_t unpack_megabytes = 1024;

  // Whether each journal record and mark is forced to the disk, so that an
  // import survives a power loss too (a killed run it survives always).
  bool journal_sync = false;

  // [receipt] orphan_hours: how long a TIC whose file has not come waits in
  // the inbound before it goes to HOLD (or, with KillOrphanTics, is
  // deleted); 0 means at once. The wait is on whatever [receipt] check says.
  int64_t orphan_hours = 24;

  // What today's peers do beyond the classic processor; each off unless
  // the file turns it on (the shipped example turns on all but
  // without_tribbs).
  bool receipt_check = false;           // [receipt] check: Size and Crc against the file
  int64_t still_arriving_minutes = 10;  // [receipt] still_arriving_minutes
  bool write_size = false;              // [tics] write_size: a Size line on every TIC written
  bool dupe_check = false;              // [dupes] check
  int64_t dupe_days = 30;               // [dupes] days
  bool dupes_deleted = false;           // [dupes] action = "delete" (default "hold")
  // [history] days: how long HISTORY.DB keeps what the runs did; 0 keeps
  // no history at all.
  int64_t history_days = 0;
  bool prevent_loops = false;               // [loops] prevent: no send-back, SEEN-BY grows
  bool require_passwords = false;           // [senders] require_passwords
  bool long_names_in_pass_through = false;  // [names] long_in_pass_through
  bool hatch_to_area_downlinks = false;     // [hatch] to_area_downlinks
  bool without_tribbs = false;              // [bbs] without_tribbs: BBS files not looked for
  bool netmail_kludges = false;             // [netmail] kludges: Local, FLAGS, MSGID, PID, REPLY
  bool pass_unknown_tic_lines = false;      // [tics] pass_unknown: unknown keywords forwarded
  AnnounceSettings announce;                // [announce]

  // [robot]: the names the request robot answers (compared without regard
  // to case); the commands peers' robots know beyond the classic ones
  // (bare tags, masks, several tags, %UNLINKED, %AVAIL, %PAUSE, %RESUME,
  // %RESEND, %-ALL); requests for an area only an uplink lists sent on to
  // that uplink's robot, named per uplink address ("FileFix" when unset).
  std::vector<std::string> robot_names = {"FERRO", "ALLFIX"};
  bool robot_commands = false;
  bool forward_requests = false;
  std::map<std::string, std::string> uplink_robots;  // FormatAddress -> robot name

  // [autocreate]: the nodes whose TIC for an unknown area creates it, the
  // BBS area it goes to (0: pass-through) and the address it is sent from
  // ("": the main address). Addresses as FormatAddress writes them.
  std::vector<std::string> autocreate_nodes;
  int64_t autocreate_bbs_area = 0;
  std::string autocreate_use_aka;

  // The directory whose programs (the archiver and scanner adapters) come
  // first on PATH: unset, the adapters installed beside ferro; "" none.
  std::optional<std::string> adapter_directory;
  // The file creation mask of the run and of the programs it starts
  // ([files] umask); unset, the one ferro was started with.
  std::optional<unsigned> creation_mask;
  // The form of log lines ([log] time_stamps and text).
  LogStyle log;
  // [log] json: a host file that takes each log line also as one JSON
  // object per line; "" for none.
  std::string log_json_file;
  // [log] run_lines: after a run's first lines, lines naming the inbound,
  // the settings file and the mode.
  bool log_run_lines = false;
  // [outbound]: with mode "bso" the lines go under `bso_root` (binkd's
  // domain directory, the one of the default zone); other zones lie beside
  // it. default_zone 0 means the zone of the main address; tic_directory ""
  // means OutboundPath of TICBBS.DAT. A node whose busy flag another
  // program holds is tried again for busy_wait_seconds; a flag older than
  // stale_busy_minutes is reported in the log (never removed).
  OutboundMode outbound_mode = OutboundMode::kMessages;
  std::string bso_root;
  int64_t bso_default_zone = 0;
  std::string tic_directory;
  int64_t busy_wait_seconds = 60;
  int64_t stale_busy_minutes = 120;

  // Where the file names a directory that must exist, for the check after
  // parsing.
  struct DirectoryPlace {
    std::string where;  // "FILE:LINE:COLUMN: KEY"
    std::string path;
  };
  std::vector<DirectoryPlace> directories;
};

constexpr const char* kHostSettingsFileName = "ferro.toml";

// Whether `key` is a setting of the [section] (a drive letter in [drives]).
bool IsHostSettingKey(std::string_view section, std::string_view key);

// Every key of the settings table as "section.key", in table order ([drives]
// takes any letter and is left out).
std::vector<std::string> HostSettingKeys();

// Reads the settings from the text of a file (named in messages only). A
// failure's text is one line: "FILE:LINE:COLUMN: KEY: what is wrong".
// Directories are not looked at here; see CheckHostSettings.
[[nodiscard]] Result<HostSettings> ParseHostSettings(std::string_view text,
                                                     std::string_view file_name);

// Which file to read: `explicit_path` when given, else $FERRO_CONFIG, else
// ferro.toml in the current directory. `required` tells whether a missing
// file is an error (it is when named) or means the defaults.
struct SettingsSource {
  std::string path;
  bool required = false;
};
SettingsSource ChooseSettingsFile(const std::string& explicit_path);

// Reads, parses and checks the chosen file, then lets the environment
// variables of the same settings win (FERRO_ATTACH_NAMES,
// FERRO_CLAMAV_DB, FERRO_CLAMSCAN_OPTIONS; drive variables are looked at by
// the platform layer itself).
[[nodiscard]] Result<HostSettings> LoadHostSettings(const SettingsSource& source);
