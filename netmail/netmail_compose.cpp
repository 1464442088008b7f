#include "netmail/netmail_compose.h"

#include <memory>

#include "common/fido_address.h"
#include "netmail/attach_path.h"
#include "netmail/message_area.h"
#include "netmail/msgid_serial.h"
#include "netmail/stored_message.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/host_path.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "common/version.h"

namespace {

bool OpenNetmail(RunContext& ctx, std::unique_ptr<MessageArea>* area) {
  return OpenArea("F" + ctx.config.NetmailPath, ctx.clock, area);
}

// Begins one new netmail, dated from one packed reading of the clock (so
// the seconds are even).
void StartMessage(RunIo& io, MessageArea& a, std::string_view from,
                  std::string_view subject) {
  a.SetMailKind(kMailKindNetmail);
  a.StartNew();
  a.SetSender(from);
  a.SetRecipient("Sysop");
  a.SetSubject(subject);
  DosDateTime now = UnpackDateTime(PackedDateTime(io.clock.Now()));
  a.SetDateText(DashedDateText(now));
  a.SetTimeText(TimeText(now));
}

constexpr uint16_t kRoutingHold = 1;
constexpr uint16_t kRoutingCrash = 2;
constexpr uint16_t kRoutingDirect = 4;

// Crash, Local and Kill/Sent as the node record asks (with kludges, every
// message Local and Hold routing kept too); the record, or nullptr when
// the destination has none.
const NodeRecord* MarkAsNodeAsks(RunContext& ctx, MessageArea& a, const FidoAddress& to) {
  const bool kludges = ctx.settings.netmail_kludges;
  if (kludges) a.MarkLocal(true);
  const NodeRecord* node = FindNodeByAddressText(ctx, FormatAddress(to, true));
  if (!node) return nullptr;
  if (node->RoutingType == kRoutingCrash) a.MarkCrash(true);
  if (kludges && node->RoutingType == kRoutingHold) a.MarkHold(true);
  if (!kludges) a.MarkLocal(node->UseLocalFlag);
  a.MarkKillSent(node->UseKillFlag);
  return node;
}

// The control lines after the address lines, with kludges: MSGID, REPLY
// when answering one, PID, and FLAGS when there are any.
void AppendKludges(RunContext& ctx, MessageArea& a, const FidoAddress& origin,
                   const std::string& reply_to, const std::string& flags) {
  uint32_t serial = MsgIdSerial(ctx.clock.Now(), ctx.last_msgid_serial);
  ctx.last_msgid_serial = serial;
  a.AppendControlLine("\x01MSGID: " + FormatAddress(origin, true) + " " + SerialText(serial));
  if (!reply_to.empty()) a.AppendControlLine("\x01REPLY: " + reply_to);
  a.AppendControlLine(std::string("\x01PID: Ferro ") + kVersionNumber);
  if (!flags.empty()) a.AppendControlLine("\x01" "FLAGS " + flags);
}

// "DIR" for Direct routing, "" otherwise.
std::string RoutingFlags(const NodeRecord* node) {
  return node && node->RoutingType == kRoutingDirect ? "DIR" : "";
}

// The classic "Error Saving" says neither what nor why; the line after it
// does, in the log too.
// Answers the DOS result of the save (0: saved).
uint16_t SaveAndRelease(RunContext& ctx, std::unique_ptr<MessageArea>* area) {
  uint16_t code = (*area)->Save();
  if (code != 0) {
    ctx.console.Line("Error Saving");
    ConsoleAndLog(ctx, "Error Saving    : " + (*area)->SavedName() + " - " + IoFailureText(code));
  }
  ReleaseArea(area);
  return code;
}

// The host's current directory.
std::string HostCurrentDirectory() {
  return dos::ResolveHostPath(dos::CurrentDirectoryDosForm()).path;
}

}  // namespace

void AddReplyLine(ReplyLines& reply, std::string_view text) {
  reply.lines.emplace_back(text.substr(0, 255));
}

void ClearReplyLines(ReplyLines& reply) { reply.lines.clear(); }

const std::vector<std::string>& HelpBlockLines() {
  static const std::vector<std::string> lines = {
      "",
      "Request must be made to FERRO or ALLFIX. Please supply your password",
      "in the subject of the message. The following commands are availible through",
      "the current version of Ferro for TriBBS",
      "",
      "+<AREANAME>     Add an Echo",
      "-<AREANAME>     Delete an Echo",
      "%LIST           List all Availible File Echoes",
      "%QUERY          List all Connected File Echoes",
      "%HELP           This Screen",
      "%PWD <password> Change your password",
      "",
  };
  return lines;
}

void SendReply(RunContext& ctx, ReplyState& reply) {
  std::unique_ptr<MessageArea> area;
  if (!OpenNetmail(ctx, &area)) return;
  MessageArea& a = *area;
  StartMessage(ctx, a, "Ferro Request", "Request Compliance");
  const bool kludges = ctx.settings.netmail_kludges;
  if (kludges && !reply.RequesterName.empty()) a.SetRecipient(reply.RequesterName);
  const NodeRecord* node = MarkAsNodeAsks(ctx, a, reply.RequesterAddress);
  a.SetDestination(reply.RequesterAddress);
  a.MarkPrivate(true);
  a.SetOrigin(reply.OwnAddress);
  if (kludges) AppendKludges(ctx, a, reply.OwnAddress, reply.RequestMsgId, RoutingFlags(node));

  a.AppendLine("");
  a.AppendLine(std::string("Ferro  ") + kVersionNumber);
  a.AppendLine("------------------");
  if (reply.HelpRequested)
    for (const std::string& line : HelpBlockLines()) a.AppendLine(line);
  for (const std::string& line : reply.Lines.lines) a.AppendLine(line);
  a.AppendLine("");
  a.AppendLine("---");
  a.AppendLine("Ferro NetMail Request");

  ClearReplyLines(reply.Lines);
  reply.HelpRequested = false;
  (void)SaveAndRelease(ctx, &area);  // the reply's failure is told; the robot goes on
}

std::string AttachName(std::string_view file, AttachNames naming) {
  dos::HostPath hp = dos::ResolveHostPath(file);
  if (hp.error != 0 || hp.path.empty()) return std::string(file);
  std::string host = hp.path;
  // The mailer runs elsewhere: a name relative to our directory means
  // nothing to it.
  if (host[0] != '/') host = HostCurrentDirectory() + "/" + host;
  if (naming == AttachNames::kDos) {
    std::string dos_form = dos::DosFormOfHostPath(host);
    if (!dos_form.empty()) return dos_form;
  }
  return host;
}

Status SendFileAttach(RunContext& ctx, FidoAddress destination, FidoAddress origin,
                      std::string_view file, WithFlag with_flag) {
  std::unique_ptr<MessageArea> area;
  if (!OpenNetmail(ctx, &area))
    return Fail(dos::kPathNotFound, "the netmail directory " + ctx.config.NetmailPath + " cannot be opened");
  Result<std::string> subject = AttachSubject(ctx, file);
  if (!subject) {
    ConsoleAndLog(ctx, "Attach Not Sent : " + AttachName(file, ctx.settings.attach_names) +
                           " - " + subject.error().text);
    ReleaseArea(&area);
    return subject.error();
  }
  MessageArea& a = *area;
  StartMessage(ctx, a, "Ferro", *subject);
  const NodeRecord* node = MarkAsNodeAsks(ctx, a, destination);
  const char* flag_line = nullptr;
  if (node && node->KillFileType == 1) flag_line = "FLAG KFS";  // delete after sending
  if (node && node->KillFileType == 2) flag_line = "FLAG TFS";  // truncate after sending
  if (with_flag == WithFlag::kNo) flag_line = nullptr;
  a.SetDestination(destination);
  a.MarkPrivate(true);
  a.SetOrigin(origin);
  a.MarkFileAttach(true);
  if (ctx.settings.netmail_kludges) {
    // The same request as hpt and the like read it, beside the classic line.
    std::string flags = RoutingFlags(node);
    if (flag_line) flags += std::string(flags.empty() ? "" : " ") + (flag_line + 5);
    AppendKludges(ctx, a, origin, "", flags);
  }
  if (flag_line) a.AppendControlLine(flag_line);
  if (uint16_t code = SaveAndRelease(ctx, &area)) return Fail(code, IoFailureText(code));
  return {};
}
