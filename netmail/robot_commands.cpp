#include "netmail/robot_commands.h"

#include <algorithm>
#include <vector>

#include "common/fido_address.h"
#include "common/text.h"
#include "config/list_records.h"
#include "config/record_file.h"
#include "netmail/raid_area_list.h"
#include "processor/core/area_file.h"
#include "processor/core/io_report.h"
#include "processor/core/run_context.h"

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

constexpr size_t kAreaNameWidth = 30;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The areas as they are now, as a copy: storing one of them changes the
// run's area cache underneath.
std::vector<AreaRecord> AreasNow(RunContext& ctx) {
  int err = 0;
  const std::vector<AreaRecord>& areas = CurrentAreas(ctx, &err);
  if (err) ReportIoError(ctx, err, true);
  std::vector<AreaRecord> copy(areas.begin(),
                               areas.begin() + std::min<size_t>(areas.size(), ctx.area_count));
  return copy;
}

// WriteArea, and whether the record on disk now holds what was written.
bool StoreArea(RunContext& ctx, uint16_t n) {
  WriteArea(ctx, n);
  std::vector<uint8_t> on_disk;
  if (ReadRecordAt(kAreaFileName, kAreaRecordSize, n, &on_disk) != 0) return false;
  std::array<uint8_t, kAreaRecordSize> wanted = EncodeAreaRecord(ctx.current_area);
  return std::equal(wanted.begin(), wanted.end(), on_disk.begin());
}

// The "Finding : " line. The name may come from a remote request: control
// bytes are shown as dots so that none reaches the sysop's terminal.
void ShowFinding(RunContext& ctx, const std::string& name) {
  std::string shown = name;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  ctx.console.Line("Finding : " + shown);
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

// A new area for a name only an uplink carries: all zero but its name. The
// requester is not made a downlink; the sysop links the area up.
void CreateForwardedArea(RunContext& ctx, RobotRequest& request, const std::string& name) {
  // Append after every record there is, also one written by another
  // program since the start, so that no record is overwritten.
  uint64_t count = ctx.area_count;
  int64_t on_disk = RecordCountOf(kAreaFileName, kAreaRecordSize);
  if (on_disk > int64_t(count)) count = uint64_t(on_disk);
  if (count >= 65535) {
    Reply(request, name, kNotStored);
    return;
  }
  ctx.current_area = AreaRecord{};
  ctx.current_area.AreaName = CutTo(name, kAreaNameWidth);
  uint16_t n = uint16_t(count + 1);
  if (!StoreArea(ctx, n)) {
    Reply(request, name, kNotStored);
    return;
  }
  ctx.area_count = n;
  Reply(request, name, kForwarded);
}

}  // namespace

std::string NormalAreaName(std::string_view name) { return UpperCase(TrimBlanks(name)); }

std::string ResultLine(std::string_view area_name, std::string_view result) {
  return PadRight(area_name, '.', 20) + std::string(result);
}

bool SameNode(const FidoAddress& a, const FidoAddress& b) {
  return FormatAddress(a, true) == FormatAddress(b, true);
}

bool CheckPassword(RunContext& ctx, const RobotRequest& request, std::string_view password) {
  return FindAuthenticatedNode(ctx, request, password) != nullptr;
}

void HandleCommandLine(RunContext& ctx, RobotRequest& request, std::string_view line) {
  if (line.empty()) return;
  switch (line[0]) {
    case '%':
      if (line.find("HELP") != std::string_view::npos) request.reply.HelpRequested = true;
      if (line.find("QUERY") != std::string_view::npos) QueryAreas(ctx, request);
      if (line.find("LIST") != std::string_view::npos) ListAreas(ctx, request);
      if (line.find("PWD") != std::string_view::npos)
        ChangePassword(ctx, request, line.size() > 4 ? line.substr(4) : std::string_view{});
      break;
    case '+':
      ConnectNode(ctx, request, line.substr(1));
      break;
    case '-':
      DisconnectNode(ctx, request, line.substr(1));
      break;
    default:
      break;
  }
}

void ConnectNode(RunContext& ctx, RobotRequest& request, std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(ctx, name);
  const FidoAddress& requester = request.reply.RequesterAddress;
  std::vector<AreaRecord> areas = AreasNow(ctx);
  bool found = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    ctx.current_area = areas[i];
    if (UpperCase(ctx.current_area.AreaName) != name) continue;
    found = true;
    bool connected = false;
    for (const FidoAddress& slot : ctx.current_area.Downlinks) {
      if (SameNode(slot, requester)) {
        Reply(request, name, kAlreadyConnected);
        connected = true;
      }
    }
    if (connected) continue;
    auto free_slot = std::find_if(ctx.current_area.Downlinks.begin(),
                                  ctx.current_area.Downlinks.end(),
                                  [](const FidoAddress& a) { return a.zone == 0; });
    if (free_slot == ctx.current_area.Downlinks.end()) {
      Reply(request, name, kNoRoom);
      continue;
    }
    *free_slot = requester;
    Reply(request, name, StoreArea(ctx, uint16_t(i + 1)) ? kAdded : kNotStored);
  }
  if (found) return;
  if (UplinkCarriesArea(name)) {
    CreateForwardedArea(ctx, request, name);
    return;
  }
  Reply(request, name, kNotFound);
}

void DisconnectNode(RunContext& ctx, RobotRequest& request, std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(ctx, name);
  const FidoAddress& requester = request.reply.RequesterAddress;
  std::vector<AreaRecord> areas = AreasNow(ctx);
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
    } else if (StoreArea(ctx, uint16_t(i + 1))) {
      for (int k = 0; k < cleared; ++k) Reply(request, name, kDisconnected);
    } else {
      Reply(request, name, kNotStored);
    }
  }
  if (!found) Reply(request, name, kNotFound);
}

void ListAreas(RunContext& ctx, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "List Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  for (const AreaRecord& area : AreasNow(ctx))
    if (area.AllowList) AddReplyLine(lines, "   " + area.AreaName);
}

void QueryAreas(RunContext& ctx, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "Query Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  for (const AreaRecord& area : AreasNow(ctx))
    for (const FidoAddress& slot : area.Downlinks)
      if (SameNode(slot, request.reply.RequesterAddress))
        AddReplyLine(lines, "   " + area.AreaName);
}

void ChangePassword(RunContext& ctx, RobotRequest& request, std::string_view rest_of_line) {
  if (NodeRecord* node = FindAuthenticatedNode(ctx, request, request.password)) {
    node->Password = CutTo(TrimBlanks(rest_of_line), kPasswordWidth);
    ReplyLines& lines = request.reply.Lines;
    AddReplyLine(lines, "");
    AddReplyLine(lines, "Your new password is set to: " + std::string(rest_of_line));
    AddReplyLine(lines, "");
  }
  std::vector<std::vector<uint8_t>> records;
  for (const NodeRecord& n : ctx.nodes) {
    std::array<uint8_t, kNodeRecordSize> bytes = EncodeNodeRecord(n);
    records.emplace_back(bytes.begin(), bytes.end());
  }
  if (int e = ReplaceFileRecords(kNodePasswordFileName, records)) {
    ReportIoError(ctx, e, true);
    EndRun(ctx, e);
  }
}
