#include "netmail/robot_commands.h"

#include <algorithm>
#include <vector>

#include "common/fido_address.h"
#include "common/text.h"
#include "config/list_records.h"
#include "config/record_file.h"
#include "netmail/raid_area_list.h"
#include "platform/result.h"
#include "core/area_file.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"

namespace {

constexpr const char* kAlreadyConnected = "Area Already Connected!";
constexpr const char* kAdded = "Area Added!";
constexpr const char* kNoRoom = "No Room to Add Downlink!";
constexpr const char* kForwarded = "Area Forwarded to Uplink";
constexpr const char* kNotFound = "Request Not Found!";
constexpr const char* kDisconnected = "Area Disconnected.";
constexpr const char* kNeverConnected = "Area Never Connected.";
// Our own: the area record could not be stored, so nothing changed.
constexpr const char* kNotStored = "Area Not Changed (Disk Error)";
// Our own: the requester has no zone, so it would equal every free slot.
constexpr const char* kNoAddress = "Not a Node Address!";

constexpr size_t kAreaNameWidth = 30;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The areas as they are now, as a copy: storing one of them changes the
// run's area cache underneath.
Result<std::vector<AreaRecord>> AreasNow(RunContext& ctx) {
  int err = 0;
  const std::vector<AreaRecord>& areas = CurrentAreas(ctx, &err);
  if (err) {
    if (Status s = ReportIoError(ctx, err, true); !s) return s.error();
  }
  std::vector<AreaRecord> copy(areas.begin(),
                               areas.begin() + std::min<size_t>(areas.size(), ctx.area_count));
  return copy;
}

// WriteArea, and whether the record on disk now holds what was written.
Result<bool> StoreArea(RunContext& ctx, uint16_t n) {
  if (Status s = WriteArea(ctx, n); !s) return s.error();
  std::vector<uint8_t> on_disk;
  if (ReadRecordAt(kAreaFileName, kAreaRecordSize, n, &on_disk) != 0) return false;
  std::array<uint8_t, kAreaRecordSize> wanted = EncodeAreaRecord(ctx.current_area);
  return std::equal(wanted.begin(), wanted.end(), on_disk.begin());
}

// The "Finding : " line. The name may come from a remote request.
void ShowFinding(RunContext& ctx, const std::string& name) {
  ctx.console.Line("Finding : " + ShownText(name));
}

// The log lines of the changes to the area file: which area, which node,
// who asked.
std::string NodeAndWhoAsked(const RobotRequest& request) {
  return FormatAddress(request.reply.RequesterAddress) + ", by " + request.asked_by;
}

void LogAreaChange(RunContext& ctx, const RobotRequest& request, std::string_view label,
                   const std::string& area) {
  LogLine(ctx, std::string(label) + ": " + ShownText(area) + " - " + NodeAndWhoAsked(request));
}

void LogAreaNotChanged(RunContext& ctx, const RobotRequest& request, const std::string& area) {
  LogLine(ctx, "Area Not Changed: " + ShownText(area) + " - " + NodeAndWhoAsked(request) + " (" +
                   kAreaFileName + " could not be written)");
}

// A requester without a zone is no node: refused before any slot is looked
// at, or it would equal every free one.
bool RefusedForNoAddress(RobotRequest& request, const std::string& name) {
  if (!request.reply.RequesterAddress.IsEmpty()) return false;
  AddReplyLine(request.reply.Lines, ResultLine(name, kNoAddress));
  return true;
}

void Reply(RobotRequest& request, std::string_view area, std::string_view result) {
  AddReplyLine(request.reply.Lines, ResultLine(area, result));
}

NodeRecord* FindAuthenticatedNode(RunContext& ctx, const RobotRequest& request,
                                  std::string_view password) {
  std::string wanted = UpperCase(password);
  for (NodeRecord& node : ctx.nodes) {
    if (!SameNode(node.Address, request.reply.RequesterAddress)) continue;
    if (!node.Password.empty() && UpperCase(node.Password) == wanted) return &node;
  }
  return nullptr;
}

// Byte range of the Password field of a node record (the layout in
// config/list_records.h).
constexpr size_t kPasswordFieldOffset = 8;
constexpr size_t kPasswordFieldSize = 1 + kPasswordWidth;

// Sets the node's password and clears the whole field first, so that no
// tail of the old password stays in the record's unused bytes.
void SetNodePassword(NodeRecord* node, const std::string& password) {
  std::fill_n(node->raw.begin() + kPasswordFieldOffset, kPasswordFieldSize, uint8_t{0});
  node->Password = password;
}

// Writes the new password into the node's record of TICPASS.DAT: the first
// record with the node's address and the password it had (the file may
// have changed since the run read it), every other byte as it is. The file
// is replaced whole, under a temporary name renamed over it.
Status StorePasswordInNodeFile(const NodeRecord& node, const std::string& password) {
  std::vector<std::vector<uint8_t>> records;
  bool partial = false;
  if (int e = ReadAllRecords(kNodeFileName, kNodeRecordSize, &records, &partial))
    return Fail(e, std::string(kNodeFileName) + " cannot be read: " + IoFailureText(e));
  // Rewriting would pad the torn last record out to a whole one.
  if (partial) return Fail(0, std::string(kNodeFileName) + " ends in a partial record");
  const std::string old_password = UpperCase(node.Password);
  for (std::vector<uint8_t>& bytes : records) {
    NodeRecord on_disk = DecodeNodeRecord(bytes.data(), bytes.size());
    if (!SameNode(on_disk.Address, node.Address) || UpperCase(on_disk.Password) != old_password)
      continue;
    SetNodePassword(&on_disk, password);
    std::array<uint8_t, kNodeRecordSize> encoded = EncodeNodeRecord(on_disk);
    bytes.assign(encoded.begin(), encoded.end());
    if (int e = ReplaceFileRecords(kNodeFileName, records))
      return Fail(e, std::string(kNodeFileName) + " cannot be written: " + IoFailureText(e));
    return {};
  }
  return Fail(0, "its record in " + std::string(kNodeFileName) +
                     " is no longer the one the run began with");
}

// A new area for a name only an uplink carries: all zero but its name. The
// requester is not made a downlink; the sysop links the area up.
Status CreateForwardedArea(RunContext& ctx, RobotRequest& request, const std::string& name) {
  // Append after every record there is, also one written by another
  // program since the start, so that no record is overwritten.
  uint64_t count = ctx.area_count;
  int64_t on_disk = RecordCountOf(kAreaFileName, kAreaRecordSize);
  if (on_disk > int64_t(count)) count = uint64_t(on_disk);
  if (count >= 65535) {
    Reply(request, name, kNotStored);
    return {};
  }
  ctx.current_area = AreaRecord{};
  ctx.current_area.AreaName = CutTo(name, kAreaNameWidth);
  uint16_t n = uint16_t(count + 1);
  Result<bool> stored = StoreArea(ctx, n);
  if (!stored) return stored.error();
  if (!*stored) {
    LogAreaNotChanged(ctx, request, name);
    Reply(request, name, kNotStored);
    return {};
  }
  ctx.area_count = n;
  // The requester is not connected to it: the line says for whom it was made.
  LogLine(ctx, "Area Created    : " + ShownText(name) + " - an uplink carries it; for " +
                   NodeAndWhoAsked(request));
  Reply(request, name, kForwarded);
  return {};
}

// Puts the requester into the first free slot of ctx.current_area, record
// n, unless it is there already.
Status ConnectToCurrentArea(RunContext& ctx, RobotRequest& request, const std::string& name,
                            uint16_t n) {
  std::array<FidoAddress, kDownlinkSlots>& slots = ctx.current_area.Downlinks;
  const FidoAddress& requester = request.reply.RequesterAddress;
  bool connected = false;
  for (const FidoAddress& slot : slots) {
    if (SameNode(slot, requester)) {
      Reply(request, name, kAlreadyConnected);
      connected = true;
    }
  }
  if (connected) return {};
  auto free_slot = std::find_if(slots.begin(), slots.end(),
                                [](const FidoAddress& a) { return a.zone == 0; });
  if (free_slot == slots.end()) {
    Reply(request, name, kNoRoom);
    return {};
  }
  *free_slot = requester;
  Result<bool> stored = StoreArea(ctx, n);
  if (!stored) return stored.error();
  if (!*stored) {
    LogAreaNotChanged(ctx, request, name);
    Reply(request, name, kNotStored);
    return {};
  }
  LogAreaChange(ctx, request, "Connected       ", name);
  Reply(request, name, kAdded);
  return {};
}

}  // namespace

std::string NormalAreaName(std::string_view name) { return UpperCase(TrimBlanks(name)); }

std::string ShownText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  return shown;
}

std::string ResultLine(std::string_view area_name, std::string_view result) {
  return PadRight(area_name, '.', 20) + std::string(result);
}

bool SameNode(const FidoAddress& a, const FidoAddress& b) {
  return FormatAddress(a) == FormatAddress(b);
}

bool CheckPassword(RunContext& ctx, const RobotRequest& request, std::string_view password) {
  return FindAuthenticatedNode(ctx, request, password) != nullptr;
}

Status HandleCommandLine(RunContext& ctx, RobotRequest& request, std::string_view line) {
  if (line.empty()) return {};
  switch (line[0]) {
    case '%':
      if (line.find("HELP") != std::string_view::npos) request.reply.HelpRequested = true;
      if (line.find("QUERY") != std::string_view::npos) {
        if (Status s = QueryAreas(ctx, request); !s) return s;
      }
      if (line.find("LIST") != std::string_view::npos) {
        if (Status s = ListAreas(ctx, request); !s) return s;
      }
      if (line.find("PWD") != std::string_view::npos)
        return ChangePassword(ctx, request, line.size() > 4 ? line.substr(4) : std::string_view{});
      return {};
    case '+':
      return ConnectNode(ctx, request, line.substr(1));
    case '-':
      return DisconnectNode(ctx, request, line.substr(1));
    default:
      return {};
  }
}

Status ConnectNode(RunContext& ctx, RobotRequest& request, std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(ctx, name);
  if (RefusedForNoAddress(request, name)) return {};
  Result<std::vector<AreaRecord>> now = AreasNow(ctx);
  if (!now) return now.error();
  const std::vector<AreaRecord>& areas = *now;
  bool found = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (UpperCase(areas[i].AreaName) != name) continue;
    found = true;
    ctx.current_area = areas[i];
    if (Status s = ConnectToCurrentArea(ctx, request, name, uint16_t(i + 1)); !s) return s;
  }
  if (found) return {};
  if (UplinkCarriesArea(name)) return CreateForwardedArea(ctx, request, name);
  Reply(request, name, kNotFound);
  return {};
}

Status DisconnectNode(RunContext& ctx, RobotRequest& request, std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(ctx, name);
  if (RefusedForNoAddress(request, name)) return {};
  const FidoAddress& requester = request.reply.RequesterAddress;
  Result<std::vector<AreaRecord>> now = AreasNow(ctx);
  if (!now) return now.error();
  const std::vector<AreaRecord>& areas = *now;
  bool found = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    ctx.current_area = areas[i];
    if (UpperCase(ctx.current_area.AreaName) != name) continue;
    found = true;
    int cleared = 0;
    for (FidoAddress& slot : ctx.current_area.Downlinks) {
      if (SameNode(slot, requester)) {
        slot = FidoAddress{};
        ++cleared;
      }
    }
    if (cleared == 0) {
      Reply(request, name, kNeverConnected);
      continue;
    }
    Result<bool> stored = StoreArea(ctx, uint16_t(i + 1));
    if (!stored) return stored.error();
    if (*stored) {
      LogAreaChange(ctx, request, "Disconnected    ", name);
      for (int k = 0; k < cleared; ++k) Reply(request, name, kDisconnected);
    } else {
      LogAreaNotChanged(ctx, request, name);
      Reply(request, name, kNotStored);
    }
  }
  if (!found) Reply(request, name, kNotFound);
  return {};
}

Status ListAreas(RunContext& ctx, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "List Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  Result<std::vector<AreaRecord>> areas = AreasNow(ctx);
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    if (area.AllowList) AddReplyLine(lines, "   " + area.AreaName);
  return {};
}

Status QueryAreas(RunContext& ctx, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "Query Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  // No zone, no node: it would be listed once for every free slot.
  if (request.reply.RequesterAddress.IsEmpty()) return {};
  Result<std::vector<AreaRecord>> areas = AreasNow(ctx);
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    for (const FidoAddress& slot : area.Downlinks)
      if (SameNode(slot, request.reply.RequesterAddress))
        AddReplyLine(lines, "   " + area.AreaName);
  return {};
}

Status ChangePassword(RunContext& ctx, RobotRequest& request, std::string_view rest_of_line) {
  if (NodeRecord* node = FindAuthenticatedNode(ctx, request, request.password)) {
    std::string node_text = FormatAddress(node->Address);
    std::string password = CutTo(TrimBlanks(rest_of_line), kPasswordWidth);
    // An empty password would let anyone send TICs in the node's name.
    Status stored = password.empty() ? Status(Fail(0, "the new password is empty"))
                                     : StorePasswordInNodeFile(*node, password);
    ReplyLines& lines = request.reply.Lines;
    AddReplyLine(lines, "");
    if (stored) {
      SetNodePassword(node, password);
      AddReplyLine(lines, "Your new password is set to: " + std::string(rest_of_line));
      ConsoleAndLog(ctx, "Password Changed: " + node_text + ", by " + request.asked_by);
    } else {
      AddReplyLine(lines, "Your password is not changed; the old one stays.");
      ConsoleAndLog(ctx, "Password Kept   : " + node_text + " - " + stored.error().text);
    }
    AddReplyLine(lines, "");
  }
  std::vector<std::vector<uint8_t>> records;
  for (const NodeRecord& n : ctx.nodes) {
    std::array<uint8_t, kNodeRecordSize> bytes = EncodeNodeRecord(n);
    records.emplace_back(bytes.begin(), bytes.end());
  }
  if (int e = ReplaceFileRecords(kNodePasswordFileName, records)) {
    if (Status s = ReportIoError(ctx, e, true); !s) return s;
    LogLine(ctx, std::string("Error Saving    : ") + kNodePasswordFileName + " - " +
                     IoFailureText(e));
    return RunEnds(e);
  }
  return {};
}
