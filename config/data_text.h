// The data files as one TOML document, for version control, scripts and
// moving a node: [settings] (TICBBS.DAT), [archivers] (TICCOMP.DAT) and the
// arrays of tables [[areas]], [[nodes]] and [[uplinks]] (TICAREAS.DAT,
// TICPASS.DAT, TICLINK.DAT). Field names and sizes come from each record's
// DescribeFields, so the document names every field the way the code does.
//
// A record whose bytes hold more than its fields say (reserved bytes, the
// old tail of a shortened text, a free downlink slot that is not all zero)
// carries them in `raw`, the whole record in hex; on import the fields are
// laid over `raw`, or over zeros when there is none, so export then import
// gives the same bytes and a script can write records by their fields
// alone. Both functions are pure: text in, value out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/list_records.h"
#include "config/system_config.h"

struct DataFiles {
  std::optional<SystemConfig> settings;
  std::optional<ArchiverCommands> archivers;
  std::optional<std::vector<AreaRecord>> areas;
  std::optional<std::vector<NodeRecord>> nodes;
  std::optional<std::vector<UplinkRecord>> uplinks;
};

enum class Passwords { kLeftOut, kIncluded };

// The document; a part is written for each file that is there.
std::string FormatDataText(const DataFiles& files, Passwords passwords);

struct TextNote {
  int line = 0;  // 1 based; 0 when the note has no line of its own
  std::string text;
};

struct ReadDataText {
  DataFiles files;
  std::vector<TextNote> errors;    // the document is not taken when there is one
  std::vector<TextNote> warnings;  // taken, but worth a look
  // Per node and per uplink: whether the document gave its password.
  std::vector<bool> node_password_given, uplink_password_given;
};

ReadDataText ParseDataText(std::string_view text);

// Nodes and uplinks the document gave no password for take the password
// bytes of the held record of the same address (none: an empty password).
void KeepHeldPasswords(const DataFiles& held, ReadDataText& read);
