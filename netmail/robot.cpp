#include "netmail/robot.h"

#include <algorithm>

#include "common/text.h"
#include "core/io_report.h"
#include "core/robot_store.h"
#include "core/run_context.h"
#include "netmail/message_directory.h"
#include "netmail/message_text.h"
#include "netmail/netmail_compose.h"
#include "netmail/robot_commands.h"
#include "netmail/uplink_request.h"

namespace {

constexpr int kBodyLineWidth = 78;

}  // namespace

bool IsRequest(const StoredMessage& m) {
  static const std::vector<std::string> classic = {"FERRO", "ALLFIX"};
  return IsRequest(m, classic);
}

bool IsRequest(const StoredMessage& m, const std::vector<std::string>& robot_names) {
  const std::string to = UpperCase(m.to);
  return std::any_of(robot_names.begin(), robot_names.end(),
                     [&](const std::string& name) { return UpperCase(name) == to; }) &&
         !m.Has(msg::kAttrReceived);
}

BodyLine ClassifyBodyLine(std::string_view line) {
  if (line == "---" || line.starts_with("--- ")) return BodyLine::kEnd;
  std::string_view trimmed = line;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  if (trimmed.empty() || line[0] == '\x01' || line.starts_with("SEEN-BY:") ||
      trimmed.starts_with("* Origin:"))
    return BodyLine::kSkipped;
  return BodyLine::kCommands;
}

namespace {

// The robot's store, when a setting needs it; one that cannot be opened
// is told, and the robot answers without it.
void OpenRobotStore(RunIo& io, const RunSetup& setup, RobotStore* store, RobotRequest* request) {
  if (!setup.settings.robot_commands && !setup.settings.forward_requests) return;
  const std::string name = setup.start_directory + "\\" + kDupeHistoryFileName;
  if (Status opened = store->Open(name); !opened) {
    ConsoleAndLog(io, "Robot Store     : " + opened.error().text);
    return;
  }
  request->store = store;
}

// With more names than the classic two, or with requests sent on to
// uplinks, netmail to a robot name may be ours going out (our own request
// to an uplink's FileFix): only one to one of our addresses is a request.
bool AddressedToUs(const RunSetup& setup, const StoredMessage& m) {
  static const std::vector<std::string> classic = {"FERRO", "ALLFIX"};
  if (setup.settings.robot_names == classic && !setup.settings.forward_requests) return true;
  auto same = [&](const FidoAddress& own) {
    if (own.zone == 0) return false;
    return (m.destination.zone == 0 || m.destination.zone == own.zone) &&
           m.destination.net == own.net && m.destination.node == own.node &&
           m.destination.point == own.point;
  };
  return same(setup.config.MainAka) ||
         std::any_of(setup.config.Akas.begin(), setup.config.Akas.end(), same);
}

Status HandleBody(RunContext& ctx, RobotRequest& request, const std::string& body) {
  MessageTextReader text(body);
  const bool modern = ctx.setup.settings.robot_commands;
  do {
    const std::string line = text.Line(kBodyLineWidth);
    if (!modern) {
      TRY(HandleCommandLine(ctx, request, line));
      continue;
    }
    BodyLine kind = ClassifyBodyLine(line);
    if (kind == BodyLine::kEnd) break;
    if (kind == BodyLine::kSkipped) continue;
    TRY(HandleModernLine(ctx, request, line));
  } while (!text.AtEnd());
  return {};
}

}  // namespace

Status RunRobot(RunContext& ctx) {
  Result<MessageDirectory> netmail = MessageDirectory::Open(ctx.setup.config.NetmailPath);
  if (!netmail) return {};
  // A directory that cannot be searched holds no requests.
  (void)netmail->Rescan();
  RobotRequest request;
  request.asked_by = "netmail request";
  RobotStore store;
  OpenRobotStore(ctx.io, ctx.setup, &store, &request);
  std::vector<std::pair<std::string, std::string>> forwarded;
  if (ctx.setup.settings.forward_requests) request.forwarded = &forwarded;
  for (int32_t n = netmail->NextAfter(0); n != 0; n = netmail->NextAfter(n)) {
    Result<StoredMessage> m = netmail->Read(n);
    if (!m || !IsRequest(*m, ctx.setup.settings.robot_names) || !AddressedToUs(ctx.setup, *m))
      continue;
    // Each reply holds only what its own request asked for, also when an
    // earlier reply could not be written.
    ClearReplyLines(request.reply.Lines);
    request.reply.HelpRequested = false;
    // The reply comes from whichever of our addresses the request went to.
    request.reply.OwnAddress = m->destination;
    request.reply.RequesterAddress = m->origin;
    request.reply.RequesterName = m->from;
    request.reply.RequestMsgId = m->msgid;
    request.password = CutTo(m->subject, kPasswordWidth);
    if (CheckPassword(ctx.state, request, request.password)) {
      ctx.io.console.Line("Password OK!");
      TRY(HandleBody(ctx, request, m->text));
    } else {
      ctx.io.console.Line("Password Failed!");
    }
    // A request whose reply was not saved stays, and the next run answers
    // it: deleting it would lose the answer without a trace.
    const std::string request_file = netmail->FileOf(n);
    if (Status replied = SendReply(ctx, request.reply); !replied) {
      ConsoleAndLog(ctx.io, "Left for Next Run: " + request_file + " - its reply was not saved");
      ctx.state.steps_waiting = true;
      continue;
    }
    (void)netmail->Delete(n);  // a request that cannot be deleted is answered again next run
  }
  return SendUplinkRequests(ctx, request.store, forwarded);
}
