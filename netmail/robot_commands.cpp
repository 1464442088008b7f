#include "netmail/robot_commands.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "bbs/listing.h"
#include "common/fido_address.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "config/list_records.h"
#include "config/record_file.h"
#include "core/area_directory.h"
#include "core/area_file.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/robot_store.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "netmail/hatch.h"
#include "netmail/raid_area_list.h"
#include "platform/clock.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/result.h"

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

// Our own, with [robot] forward_requests: the request went to the uplink
// for real and the requester is linked to the new area.
constexpr const char* kRequestedAndAdded = "Requested from Uplink, Added!";
// Our own, with [robot] commands.
constexpr const char* kUnsafeTag = "Not an Area Name!";
constexpr const char* kNoMatch = "No Area Matches!";
constexpr const char* kResent = "File Resent";
constexpr const char* kNotResent = "File Not Resent";
constexpr const char* kFileNotInArea = "File Not Found in Area!";
constexpr const char* kFileRefused = "Not a File Name!";
constexpr const char* kNotLinked = "Not Linked to Area!";

constexpr size_t kAreaNameWidth = 30;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The areas as they are now, as a copy: storing one of them changes the
// run's area cache underneath.
Result<std::vector<AreaRecord>> AreasNow(RunIo& io, RunState& state) {
  Result<std::span<const AreaRecord>> current = CurrentAreas(state);
  if (!current) TRY(ReportIoError(io, current.dos_error(), true));
  const std::span<const AreaRecord> areas = current ? *current : std::span<const AreaRecord>();
  const size_t count = std::min<size_t>(areas.size(), state.area_count);
  std::vector<AreaRecord> copy(areas.begin(), areas.begin() + static_cast<std::ptrdiff_t>(count));
  return copy;
}

// WriteArea, and whether the record on disk now holds what was written.
Result<bool> StoreArea(RunIo& io, RunState& state, uint16_t n, const AreaRecord& area) {
  TRY(WriteArea(io, state, n, area));
  std::vector<uint8_t> on_disk;
  if (!ReadRecordAt(kAreaFileName, kAreaRecordSize, n, &on_disk)) return false;
  std::array<uint8_t, kAreaRecordSize> wanted = EncodeAreaRecord(area);
  return std::equal(wanted.begin(), wanted.end(), on_disk.begin());
}

// The "Finding : " line. The name may come from a remote request.
void ShowFinding(RunIo& io, const std::string& name) {
  io.console.Line("Finding : " + ShownText(name));
}

// The log lines of the changes to the area file: which area, which node,
// who asked.
std::string NodeAndWhoAsked(const RobotRequest& request) {
  return FormatAddress(request.reply.RequesterAddress) + ", by " + request.asked_by;
}

void LogAreaChange(RunIo& io, const RobotRequest& request, std::string_view label,
                   const std::string& area) {
  LogLine(io, std::string(label) + ": " + ShownText(area) + " - " + NodeAndWhoAsked(request));
}

void LogAreaNotChanged(RunIo& io, const RobotRequest& request, const std::string& area) {
  LogLine(io, "Area Not Changed: " + ShownText(area) + " - " + NodeAndWhoAsked(request) + " (" +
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

NodeRecord* FindAuthenticatedNode(RunState& state, const RobotRequest& request,
                                  std::string_view password) {
  std::string wanted = UpperCase(password);
  for (NodeRecord& node : state.nodes) {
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
  if (Status e = ReadAllRecords(kNodeFileName, kNodeRecordSize, &records, &partial); !e)
    return Reworded(
        e.error(), std::string(kNodeFileName) + " cannot be read: " + IoFailureText(e.dos_error()));
  // Rewriting would pad the torn last record out to a whole one.
  if (partial) return Fail(std::string(kNodeFileName) + " ends in a partial record");
  const std::string old_password = UpperCase(node.Password);
  for (std::vector<uint8_t>& bytes : records) {
    NodeRecord on_disk = DecodeNodeRecord(bytes.data(), bytes.size());
    if (!SameNode(on_disk.Address, node.Address) || UpperCase(on_disk.Password) != old_password)
      continue;
    SetNodePassword(&on_disk, password);
    std::array<uint8_t, kNodeRecordSize> encoded = EncodeNodeRecord(on_disk);
    bytes.assign(encoded.begin(), encoded.end());
    if (Status e = ReplaceFileRecords(kNodeFileName, records); !e)
      return Reworded(e.error(), std::string(kNodeFileName) +
                                     " cannot be written: " + IoFailureText(e.dos_error()));
    return {};
  }
  return Fail("its record in " + std::string(kNodeFileName) +
              " is no longer the one the run began with");
}

// Appends `area` to the area file as a new record; false, with the reply
// and log line that say so, when it was not stored. Fails when the run ends.
Result<bool> AppendArea(RunIo& io, RunState& state, RobotRequest& request, const std::string& name,
                        const AreaRecord& area) {
  const uint16_t n = NextAreaNumber(state);
  if (n == 0) {
    Reply(request, name, kNotStored);
    return false;
  }
  Result<bool> stored = StoreArea(io, state, n, area);
  if (!stored) return stored.error();
  if (!*stored) {
    LogAreaNotChanged(io, request, name);
    Reply(request, name, kNotStored);
    return false;
  }
  state.area_count = n;
  return true;
}

// A new area for a name only an uplink carries: all zero but its name. The
// requester is not made a downlink; the sysop links the area up.
Status CreateForwardedArea(RunIo& io, RunState& state, RobotRequest& request,
                           const std::string& name) {
  AreaRecord area;
  area.AreaName = CutTo(name, kAreaNameWidth);
  Result<bool> appended = AppendArea(io, state, request, name, area);
  if (!appended) return appended.error();
  if (!*appended) return {};
  // The requester is not connected to it: the line says for whom it was made.
  LogLine(io, "Area Created    : " + ShownText(name) + " - an uplink carries it; for " +
                  NodeAndWhoAsked(request));
  Reply(request, name, kForwarded);
  return {};
}

// With [robot] forward_requests: the new area's feed is the uplink, the
// requester its first downlink, and the uplink's robot gets "+AREA" at
// the end of the run, unless a request for it already waits there.
Status CreateRequestedArea(RunIo& io, RunState& state, RobotRequest& request,
                           const std::string& name, const UplinkRecord& uplink) {
  if (!IsSafeAreaTag(name)) {
    Reply(request, name, kUnsafeTag);
    return {};
  }
  AreaRecord area;
  area.AreaName = name;
  area.FromAka = uplink.Address;
  area.Downlinks[0] = request.reply.RequesterAddress;
  Result<bool> appended = AppendArea(io, state, request, name, area);
  if (!appended) return appended.error();
  if (!*appended) return {};
  const std::string uplink_text = FormatAddress(uplink.Address);
  LogLine(io, "Area Created    : " + name + " - fed by uplink " + uplink_text + "; for " +
                  NodeAndWhoAsked(request));
  LogAreaChange(io, request, "Connected       ", name);
  bool pending = false;
  if (request.store) {
    Result<bool> waiting = request.store->IsPending(name);
    pending = waiting && *waiting;
  }
  if (pending) {
    LogLine(io, "Request Waits   : " + name + " - already asked of " + uplink_text);
  } else if (request.forwarded) {
    request.forwarded->emplace_back(uplink_text, name);
  }
  Reply(request, name, kRequestedAndAdded);
  return {};
}

// Puts the requester into the first free slot of `area`, record n, unless
// it is there already.
Status ConnectToArea(RunIo& io, RunState& state, RobotRequest& request, const std::string& name,
                     AreaRecord area, uint16_t n) {
  std::array<FidoAddress, kDownlinkSlots>& slots = area.Downlinks;
  const FidoAddress& requester = request.reply.RequesterAddress;
  bool connected = false;
  for (const FidoAddress& slot : slots) {
    if (SameNode(slot, requester)) {
      Reply(request, name, kAlreadyConnected);
      connected = true;
    }
  }
  if (connected) return {};
  auto free_slot =
      std::find_if(slots.begin(), slots.end(), [](const FidoAddress& a) { return a.zone == 0; });
  if (free_slot == slots.end()) {
    Reply(request, name, kNoRoom);
    return {};
  }
  *free_slot = requester;
  Result<bool> stored = StoreArea(io, state, n, area);
  if (!stored) return stored.error();
  if (!*stored) {
    LogAreaNotChanged(io, request, name);
    Reply(request, name, kNotStored);
    return {};
  }
  LogAreaChange(io, request, "Connected       ", name);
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

bool CheckPassword(RunState& state, const RobotRequest& request, std::string_view password) {
  return FindAuthenticatedNode(state, request, password) != nullptr;
}

Status HandleCommandLine(RunContext& ctx, RobotRequest& request, std::string_view line) {
  if (line.empty()) return {};
  switch (line[0]) {
    case '%':
      if (line.find("HELP") != std::string_view::npos) request.reply.HelpRequested = true;
      if (line.find("QUERY") != std::string_view::npos) {
        TRY(QueryAreas(ctx.io, ctx.state, request));
      }
      if (line.find("LIST") != std::string_view::npos) {
        TRY(ListAreas(ctx.io, ctx.state, request));
      }
      if (line.find("PWD") != std::string_view::npos)
        return ChangePassword(ctx.io, ctx.state, request,
                              line.size() > 4 ? line.substr(4) : std::string_view{});
      return {};
    case '+':
      return ConnectNode(ctx, request, line.substr(1));
    case '-':
      return DisconnectNode(ctx.io, ctx.state, request, line.substr(1));
    default:
      return {};
  }
}

Status ConnectNode(RunContext& ctx, RobotRequest& request, std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(ctx.io, name);
  if (RefusedForNoAddress(request, name)) return {};
  Result<std::vector<AreaRecord>> now = AreasNow(ctx.io, ctx.state);
  if (!now) return now.error();
  const std::vector<AreaRecord>& areas = *now;
  bool found = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (UpperCase(areas[i].AreaName) != name) continue;
    found = true;
    TRY(ConnectToArea(ctx.io, ctx.state, request, name, areas[i], uint16_t(i + 1)));
  }
  if (found) return {};
  if (ctx.setup.settings.forward_requests) {
    if (std::optional<UplinkRecord> uplink = UplinkListingArea(name))
      return CreateRequestedArea(ctx.io, ctx.state, request, name, *uplink);
  } else if (UplinkCarriesArea(name)) {
    return CreateForwardedArea(ctx.io, ctx.state, request, name);
  }
  Reply(request, name, kNotFound);
  return {};
}

Status DisconnectNode(RunIo& io, RunState& state, RobotRequest& request,
                      std::string_view area_name) {
  std::string name = NormalAreaName(area_name);
  ShowFinding(io, name);
  if (RefusedForNoAddress(request, name)) return {};
  const FidoAddress& requester = request.reply.RequesterAddress;
  Result<std::vector<AreaRecord>> now = AreasNow(io, state);
  if (!now) return now.error();
  const std::vector<AreaRecord>& areas = *now;
  bool found = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    AreaRecord area = areas[i];
    if (UpperCase(area.AreaName) != name) continue;
    found = true;
    int cleared = 0;
    for (FidoAddress& slot : area.Downlinks) {
      if (SameNode(slot, requester)) {
        slot = FidoAddress{};
        ++cleared;
      }
    }
    if (cleared == 0) {
      Reply(request, name, kNeverConnected);
      continue;
    }
    Result<bool> stored = StoreArea(io, state, uint16_t(i + 1), area);
    if (!stored) return stored.error();
    if (*stored) {
      LogAreaChange(io, request, "Disconnected    ", name);
      for (int k = 0; k < cleared; ++k) Reply(request, name, kDisconnected);
    } else {
      LogAreaNotChanged(io, request, name);
      Reply(request, name, kNotStored);
    }
  }
  if (!found) Reply(request, name, kNotFound);
  return {};
}

Status ListAreas(RunIo& io, RunState& state, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "List Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  Result<std::vector<AreaRecord>> areas = AreasNow(io, state);
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    if (area.AllowList) AddReplyLine(lines, "   " + area.AreaName);
  return {};
}

Status QueryAreas(RunIo& io, RunState& state, RobotRequest& request) {
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  AddReplyLine(lines, "Query Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
  // No zone, no node: it would be listed once for every free slot.
  if (request.reply.RequesterAddress.IsEmpty()) return {};
  Result<std::vector<AreaRecord>> areas = AreasNow(io, state);
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    for (const FidoAddress& slot : area.Downlinks)
      if (SameNode(slot, request.reply.RequesterAddress))
        AddReplyLine(lines, "   " + area.AreaName);
  return {};
}

Status ChangePassword(RunIo& io, RunState& state, RobotRequest& request,
                      std::string_view rest_of_line) {
  if (NodeRecord* node = FindAuthenticatedNode(state, request, request.password)) {
    std::string node_text = FormatAddress(node->Address);
    std::string password = CutTo(TrimBlanks(rest_of_line), kPasswordWidth);
    // An empty password would let anyone send TICs in the node's name.
    Status stored = password.empty() ? Status(Fail("the new password is empty"))
                                     : StorePasswordInNodeFile(*node, password);
    ReplyLines& lines = request.reply.Lines;
    AddReplyLine(lines, "");
    if (stored) {
      SetNodePassword(node, password);
      AddReplyLine(lines, "Your new password is set to: " + std::string(rest_of_line));
      ConsoleAndLog(io, "Password Changed: " + node_text + ", by " + request.asked_by);
    } else {
      AddReplyLine(lines, "Your password is not changed; the old one stays.");
      ConsoleAndLog(io, "Password Kept   : " + node_text + " - " + stored.error().text);
    }
    AddReplyLine(lines, "");
  }
  std::vector<std::vector<uint8_t>> records;
  for (const NodeRecord& n : state.nodes) {
    std::array<uint8_t, kNodeRecordSize> bytes = EncodeNodeRecord(n);
    records.emplace_back(bytes.begin(), bytes.end());
  }
  if (Status e = ReplaceFileRecords(kNodePasswordFileName, records); !e) {
    TRY(ReportIoError(io, e, true));
    LogLine(io, std::string("Error Saving    : ") + kNodePasswordFileName + " - " +
                    IoFailureText(e.dos_error()));
    return RunEnds(dos::Number(e.dos_error()));
  }
  return {};
}

namespace {

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> WordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool IsMask(std::string_view tag) { return tag.find_first_of("*?") != std::string_view::npos; }

bool Connected(const AreaRecord& area, const FidoAddress& node) {
  return std::any_of(area.Downlinks.begin(), area.Downlinks.end(),
                     [&](const FidoAddress& slot) { return SameNode(slot, node); });
}

void ComplianceHeader(ReplyLines& lines, const std::string& title) {
  AddReplyLine(lines, "");
  AddReplyLine(lines, title + " Compliance");
  AddReplyLine(lines, "---------------");
  AddReplyLine(lines, "");
}

// "+MASK": every listable area the mask matches; a record whose own name
// is a wildcard is no area one can join by a mask.
Status ConnectMask(RunIo& io, RunState& state, RobotRequest& request, const std::string& mask) {
  ShowFinding(io, mask);
  if (RefusedForNoAddress(request, mask)) return {};
  Result<std::vector<AreaRecord>> now = AreasNow(io, state);
  if (!now) return now.error();
  bool any = false;
  for (size_t i = 0; i < now->size(); ++i) {
    const AreaRecord& area = (*now)[i];
    if (!area.AllowList || IsMask(area.AreaName) || !MaskMatches(mask, area.AreaName)) continue;
    any = true;
    // Re-read: an earlier area of the mask may share the record cache.
    if (Status s =
            ConnectToArea(io, state, request, UpperCase(area.AreaName), area, uint16_t(i + 1));
        !s)
      return s;
  }
  if (!any) Reply(request, mask, kNoMatch);
  return {};
}

// "-MASK" and "%-ALL": every area the requester is connected to that the
// mask matches.
Status DisconnectMask(RunIo& io, RunState& state, RobotRequest& request, const std::string& mask) {
  if (RefusedForNoAddress(request, mask)) return {};
  Result<std::vector<AreaRecord>> now = AreasNow(io, state);
  if (!now) return now.error();
  std::vector<std::string> names;
  for (const AreaRecord& area : *now) {
    std::string name = UpperCase(area.AreaName);
    if (!Connected(area, request.reply.RequesterAddress) || !MaskMatches(mask, name)) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (names.empty()) Reply(request, mask, kNeverConnected);
  for (const std::string& name : names) TRY(DisconnectNode(io, state, request, name));
  return {};
}

Status UnlinkedAreas(RunIo& io, RunState& state, RobotRequest& request) {
  ComplianceHeader(request.reply.Lines, "Unlinked");
  if (request.reply.RequesterAddress.IsEmpty()) return {};
  Result<std::vector<AreaRecord>> areas = AreasNow(io, state);
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    if (area.AllowList && !Connected(area, request.reply.RequesterAddress))
      AddReplyLine(request.reply.Lines, "   " + area.AreaName);
  return {};
}

void AvailableAreas(RobotRequest& request) {
  ComplianceHeader(request.reply.Lines, "Avail");
  for (const UplinkOffer& offer : UplinkOffers()) {
    if (offer.tags.empty()) continue;
    AddReplyLine(request.reply.Lines, "From " + FormatAddress(offer.uplink.Address) + ":");
    for (const std::string& tag : offer.tags) AddReplyLine(request.reply.Lines, "   " + tag);
  }
}

// "%PAUSE" and "%RESUME": the requester stays in its areas; while paused,
// forwarding passes it over.
void SetPause(RunIo& io, RobotRequest& request, bool paused) {
  const char* word = paused ? "%PAUSE" : "%RESUME";
  if (RefusedForNoAddress(request, word)) return;
  const std::string node = FormatAddress(request.reply.RequesterAddress);
  Status stored = request.store
                      ? request.store->SetPaused(node, paused, CalendarSeconds(io.clock.Now()))
                      : Status(Fail("no store"));
  ReplyLines& lines = request.reply.Lines;
  AddReplyLine(lines, "");
  if (!stored) {
    AddReplyLine(lines, std::string(word) + " not done; please ask again later.");
    LogLine(io, std::string(paused ? "Pause" : "Resume") + " Not Stored: " + node + " - " +
                    stored.error().text);
    return;
  }
  AddReplyLine(lines, paused ? "Your areas are paused: nothing is sent until %RESUME."
                             : "Your areas are resumed: new files are sent again.");
  LogLine(io, std::string(paused ? "Paused          : " : "Resumed         : ") + node + ", by " +
                  request.asked_by);
}

// The classic help block names only the classic robot and commands: what
// this robot also takes follows it.
void AddModernHelp(const RunSetup& setup, RobotRequest& request) {
  std::string names;
  for (const std::string& n : setup.settings.robot_names) names += (names.empty() ? "" : ", ") + n;
  ReplyLines& lines = request.reply.Lines;
  if (!names.empty()) AddReplyLine(lines, "This robot also answers to: " + names + ".");
  for (const char* line :
       {"<AREANAME>      Add an Echo (several on a line, * and ? as masks)",
        "%UNLINKED       List the Echoes you are not connected to",
        "%AVAIL          List what the uplinks offer",
        "%PAUSE          Stay connected, be sent nothing", "%RESUME         Be sent files again",
        "%RESEND <file> <area>  Have a file of an Echo sent again",
        "%-ALL           Delete every Echo you are connected to", ""})
    AddReplyLine(lines, line);
}

// "%RESEND FILE AREA": the file sent again to the requester, when it lies
// in an area the requester is linked to. The name is checked as a TIC's
// File is: a name only (no directory, drive or wildcard), not a TIC, no
// longer than a listing keeps.
Status ResendToRequester(RunContext& ctx, RobotRequest& request, std::string_view rest) {
  std::vector<std::string_view> words = WordsOf(rest);
  if (words.size() != 2) {
    Reply(request, "%RESEND", "Usage: %RESEND FILE AREA");
    return {};
  }
  const std::string file = UpperCase(words[0]);
  const std::string area_name = NormalAreaName(words[1]);
  const std::string shown = ShownText(CutTo(file, 20));
  if (RefusedForNoAddress(request, area_name)) return {};
  if (file.size() > kTicFileNameWidth || file.find_first_of("\\/:*?") != std::string::npos ||
      dos::EqualNoCase(dos::SplitName(file).extension, ".TIC")) {
    Reply(request, shown, kFileRefused);
    return {};
  }
  if (!IsSafeAreaTag(area_name)) {
    Reply(request, ShownText(CutTo(area_name, 20)), kUnsafeTag);
    return {};
  }
  Result<std::vector<AreaRecord>> now = AreasNow(ctx.io, ctx.state);
  if (!now) return now.error();
  const auto area = std::find_if(now->begin(), now->end(), [&](const AreaRecord& a) {
    return !IsMask(a.AreaName) && UpperCase(a.AreaName) == area_name;
  });
  if (area == now->end()) {
    Reply(request, area_name, kNotFound);
    return {};
  }
  const FidoAddress& to = request.reply.RequesterAddress;
  if (!Connected(*area, to)) {
    Reply(request, area_name, kNotLinked);
    return {};
  }
  const std::string directory = AreaDirectory(ctx.io, ctx.setup, *area);
  if (directory.empty() || !FileExists(directory + file)) {
    Reply(request, shown, kFileNotInArea);
    return {};
  }
  std::string desc;
  if (Result<std::string> listing =
          dos::ReadWholeFile(ListingFileOf(ctx.io, ctx.setup, area->BbsAreaNumber)))
    desc = ListedDescription(*listing, file);
  if (desc.empty()) desc = file;
  const FidoAddress own = area->UseAka.zone != 0 ? area->UseAka : ctx.setup.config.MainAka;
  Status sent = ResendFile(ctx, directory + file, area_name, desc, to, own);
  if (EndsRun(sent)) return sent;
  if (!sent) {
    ConsoleAndLog(ctx.io, "Not Resent      : " + file + " of " + area_name + " to " +
                              FormatAddress(to) + " - " + sent.error().text);
    Reply(request, shown, kNotResent);
    return {};
  }
  LogLine(ctx.io,
          "Resent          : " + file + " of " + area_name + " to " + NodeAndWhoAsked(request));
  Reply(request, shown, kResent);
  return {};
}

}  // namespace

bool IsSafeAreaTag(std::string_view tag) {
  if (tag.empty() || tag.size() > kAreaNameWidth) return false;
  if (tag.find_first_not_of('.') == std::string_view::npos) return false;
  for (char c : tag) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || std::string_view("/\\:\"*?<>|").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
  // Iterative glob with one back-track point: linear in practice.
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

Status HandleModernLine(RunContext& ctx, RobotRequest& request, std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty()) return {};
  std::vector<std::string_view> words = WordsOf(line);
  if (line[0] == '%') {
    for (size_t w = 0; w < words.size(); ++w) {
      std::string word = UpperCase(words[w]);
      if (!word.empty() && word[0] == '%') word.erase(0, 1);
      // What follows the word, for the commands that take the rest of the line.
      const size_t after = size_t(words[w].data() + words[w].size() - line.data());
      std::string_view rest = TrimBlanks(line.substr(after));
      if (word == "HELP") {
        request.reply.HelpRequested = true;
        AddModernHelp(ctx.setup, request);
      } else if (word == "LIST") {
        TRY(ListAreas(ctx.io, ctx.state, request));
      } else if (word == "QUERY") {
        TRY(QueryAreas(ctx.io, ctx.state, request));
      } else if (word == "PWD") {
        return ChangePassword(ctx.io, ctx.state, request, rest);
      } else if (word == "UNLINKED") {
        TRY(UnlinkedAreas(ctx.io, ctx.state, request));
      } else if (word == "AVAIL") {
        AvailableAreas(request);
      } else if (word == "PAUSE" || word == "RESUME") {
        SetPause(ctx.io, request, word == "PAUSE");
      } else if (word == "RESEND") {
        return ResendToRequester(ctx, request, rest);
      } else if (word == "-ALL") {
        TRY(DisconnectMask(ctx.io, ctx.state, request, "*"));
      } else {
        Reply(request, ShownText(CutTo(words[w], 20)), "Unknown Command!");
      }
    }
    return {};
  }
  for (std::string_view word : words) {
    bool remove = word[0] == '-';
    if (word[0] == '+' || word[0] == '-') word.remove_prefix(1);
    if (word.empty()) continue;
    std::string tag = NormalAreaName(word);
    Status s = IsMask(tag) ? (remove ? DisconnectMask(ctx.io, ctx.state, request, tag)
                                     : ConnectMask(ctx.io, ctx.state, request, tag))
                           : (remove ? DisconnectNode(ctx.io, ctx.state, request, tag)
                                     : ConnectNode(ctx, request, tag));
    if (!s) return s;
  }
  return {};
}
