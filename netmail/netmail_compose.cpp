#include "netmail/netmail_compose.h"

#include "common/fido_address.h"
#include "common/version.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "netmail/attach_path.h"
#include "netmail/message_directory.h"
#include "netmail/msgid_serial.h"
#include "netmail/netmail_outbox.h"
#include "netmail/stored_message.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace {

Result<MessageDirectory> OpenNetmail(const RunSetup& setup) {
  return MessageDirectory::Open(setup.config.NetmailPath);
}

// One new netmail to the sysop, dated from one packed reading of the clock
// (so the seconds are even).
StoredMessage NewMessage(RunIo& io, std::string_view from, std::string_view subject) {
  StoredMessage m;
  m.from = from;
  m.to = "Sysop";
  m.subject = subject;
  DosDateTime now = UnpackDateTime(PackedDateTime(io.clock.Now()));
  DateMessage(&m, DashedDateText(now), TimeText(now));
  return m;
}

// The addresses, in the header and in the control lines that open the text.
void Address(StoredMessage& m, const FidoAddress& destination, const FidoAddress& origin) {
  m.destination = destination;
  m.origin = origin;
  m.text += AddressControlLines(destination, origin);
}

// Crash, Local and Kill/Sent as the node record asks (with kludges, every
// message Local and Hold routing kept too); the record, or nullptr when
// the destination has none.
const NodeRecord* MarkAsNodeAsks(const RunSetup& setup, RunState& state, StoredMessage& m,
                                 const FidoAddress& to) {
  const bool kludges = setup.settings.netmail_kludges;
  if (kludges) m.Mark(msg::kAttrLocal, true);
  const NodeRecord* node = FindNodeByAddressText(state, FormatAddress(to));
  if (!node) return nullptr;
  if (node->RoutingType == kRoutingCrash) m.Mark(msg::kAttrCrash, true);
  if (kludges && node->RoutingType == kRoutingHold) m.Mark(msg::kAttrHold, true);
  if (!kludges) m.Mark(msg::kAttrLocal, node->UseLocalFlag);
  m.Mark(msg::kAttrKillSent, node->UseKillFlag);
  return node;
}

// The control lines after the address lines, with kludges: MSGID, REPLY
// when answering one, PID, and FLAGS when there are any.
void AppendKludges(RunIo& io, RunState& state, StoredMessage& m, const FidoAddress& origin,
                   const std::string& reply_to, const std::string& flags) {
  uint32_t serial = MsgIdSerial(io.clock.Now(), state.last_msgid_serial);
  state.last_msgid_serial = serial;
  m.AddLine("\x01MSGID: " + FormatAddress(origin) + " " + SerialText(serial));
  if (!reply_to.empty()) m.AddLine("\x01REPLY: " + reply_to);
  m.AddLine(std::string("\x01PID: Ferro ") + kVersionNumber);
  if (!flags.empty())
    m.AddLine(
        "\x01"
        "FLAGS " +
        flags);
}

// "DIR" for Direct routing, "" otherwise.
std::string RoutingFlags(const NodeRecord* node) {
  return node && node->RoutingType == kRoutingDirect ? "DIR" : "";
}

// The classic "Error Saving" says neither what nor why; the line after it
// does, in the log too.
void TellNotSaved(RunIo& io, const std::string& file, const Failure& why) {
  io.console.Line("Error Saving");
  ConsoleAndLog(io, "Error Saving    : " + file + " - " + why.text);
}

Status Save(RunIo& io, MessageDirectory& netmail, const StoredMessage& m) {
  std::string file;
  Status saved = netmail.Write(m, io.clock.Now(), &file);
  if (!saved) TellNotSaved(io, file, saved.error());
  return saved;
}

Failure NetmailNotOpened(const RunSetup& setup) {
  return Fail(dos::kPathNotFound,
              "the netmail directory " + setup.config.NetmailPath + " cannot be opened");
}

// The host's current directory.
std::string HostCurrentDirectory() {
  return dos::ResolveHostPath(dos::CurrentDirectoryDosForm()).path;
}

}  // namespace

void AddReplyLine(ReplyLines& reply, std::string_view text) {
  text = text.substr(0, 255);
  if (reply.bytes + text.size() + 1 > kReplyBytes) {
    ++reply.left_out;
    return;
  }
  reply.lines.emplace_back(text);
  reply.bytes += text.size() + 1;
}

void ClearReplyLines(ReplyLines& reply) {
  reply.lines.clear();
  reply.bytes = 0;
  reply.left_out = 0;
}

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

namespace {

constexpr const char* kReplySubject = "Request Compliance";
// Room kept in each message for the line that tells what was left out.
constexpr size_t kLeftOutLineRoom = 80;

// The reply's body lines, the help block first, as views into the reply.
std::vector<std::string_view> BodyLines(const ReplyState& reply) {
  std::vector<std::string_view> body;
  if (reply.HelpRequested)
    for (const std::string& line : HelpBlockLines()) body.push_back(line);
  for (const std::string& line : reply.Lines.lines) body.push_back(line);
  return body;
}

}  // namespace

Status SendReply(RunContext& ctx, ReplyState& reply) {
  Result<MessageDirectory> netmail = OpenNetmail(ctx.setup);
  if (!netmail) return NetmailNotOpened(ctx.setup);
  const bool kludges = ctx.setup.settings.netmail_kludges;
  // Each message: its header and control lines, the opening lines, a part
  // of the body, the closing lines.
  auto opened = [&](const std::string& subject) {
    StoredMessage m = NewMessage(ctx.io, "Ferro Request", subject);
    if (kludges && !reply.RequesterName.empty()) m.to = reply.RequesterName;
    const NodeRecord* node = MarkAsNodeAsks(ctx.setup, ctx.state, m, reply.RequesterAddress);
    m.Mark(msg::kAttrPrivate, true);
    Address(m, reply.RequesterAddress, reply.OwnAddress);
    if (kludges)
      AppendKludges(ctx.io, ctx.state, m, reply.OwnAddress, reply.RequestMsgId, RoutingFlags(node));
    m.AddLine("");
    m.AddLine(std::string("Ferro  ") + kVersionNumber);
    m.AddLine("------------------");
    return m;
  };
  auto close = [](StoredMessage& m) {
    m.AddLine("");
    m.AddLine("---");
    m.AddLine("Ferro NetMail Request");
  };

  // The body cut into parts that fit; the opening and closing lines are as
  // long in every message (the MSGID serial has a fixed width).
  const std::vector<std::string_view> body = BodyLines(reply);
  StoredMessage first = opened(kReplySubject);
  StoredMessage closing;
  close(closing);
  const size_t fixed = msg::kHeaderSize + first.text.size() + closing.text.size() + 1;
  const size_t room = kReplyMessageBytes - fixed - kLeftOutLineRoom;
  const size_t most_parts = kReplyBytes / kReplyMessageBytes;
  std::vector<size_t> part_ends;  // each part's end in body
  size_t left_out = reply.Lines.left_out;
  size_t used = room + 1;  // the first line begins a part
  for (size_t at = 0; at < body.size(); ++at) {
    const size_t size = body[at].size() + 1;
    if (used + size > room) {
      if (part_ends.size() == most_parts) {
        left_out += body.size() - at;
        break;
      }
      part_ends.push_back(at);
      used = 0;
    }
    used += size;
    part_ends.back() = at + 1;
  }
  if (part_ends.empty()) part_ends.push_back(0);

  Status saved;
  for (size_t k = 0, begin = 0; k < part_ends.size(); begin = part_ends[k], ++k) {
    const std::string subject = part_ends.size() == 1
                                    ? std::string(kReplySubject)
                                    : std::string(kReplySubject) + " (" + std::to_string(k + 1) +
                                          "/" + std::to_string(part_ends.size()) + ")";
    // The first message, opened above to measure, is taken on the first
    // pass only.
    // NOLINTNEXTLINE(bugprone-use-after-move): moved from when k == 0 alone
    StoredMessage m = k == 0 ? std::move(first) : opened(subject);
    m.subject = subject;
    for (size_t i = begin; i < part_ends[k]; ++i) m.AddLine(body[i]);
    if (k + 1 == part_ends.size() && left_out > 0) {
      m.AddLine("");
      m.AddLine(std::to_string(left_out) + " more lines left out: a reply holds at most " +
                std::to_string(kReplyBytes / (size_t{1024} * 1024)) + " MB.");
    }
    close(m);
    saved = Save(ctx.io, *netmail, m);  // a failure is told here
    if (!saved) break;
  }
  if (left_out > 0)
    ConsoleAndLog(ctx.io, "Reply Cut Short : " + FormatAddress(reply.RequesterAddress) + " - " +
                              std::to_string(left_out) + " lines left out");
  ClearReplyLines(reply.Lines);
  reply.HelpRequested = false;
  return saved;
}

std::string AttachHostPath(std::string_view file) {
  dos::HostPath hp = dos::ResolveHostPath(file);
  if (hp.error != dos::kOk || hp.path.empty()) return {};
  // The mailer runs elsewhere: a name relative to our directory means
  // nothing to it.
  if (hp.path[0] != '/') return HostCurrentDirectory() + "/" + hp.path;
  return hp.path;
}

std::string AttachNameOfHostPath(std::string host_path, AttachNames naming) {
  if (!host_path.empty() && host_path[0] != '/')
    host_path = HostCurrentDirectory() + "/" + host_path;
  if (naming == AttachNames::kDos) {
    std::string dos_form = dos::DosFormOfHostPath(host_path);
    if (!dos_form.empty()) return dos_form;
  }
  return host_path;
}

std::string AttachName(std::string_view file, AttachNames naming) {
  std::string host = AttachHostPath(file);
  if (host.empty()) return std::string(file);
  return AttachNameOfHostPath(std::move(host), naming);
}

Status SendFileAttach(RunContext& ctx, FidoAddress destination, FidoAddress origin,
                      std::string_view file, WithFlag with_flag) {
  NetmailOutbox outbox(ctx.setup.config.NetmailPath);
  return SendFileAttach(ctx, outbox, destination, origin, AttachedFile{std::string(file), {}},
                        with_flag);
}

Status SendFileAttach(RunContext& ctx, NetmailOutbox& outbox, FidoAddress destination,
                      FidoAddress origin, const AttachedFile& file, WithFlag with_flag) {
  const bool kept = outbox.IsOpen();
  Result<MessageDirectory*> netmail = outbox.Directory();
  if (!netmail) return NetmailNotOpened(ctx.setup);
  Result<std::string> subject = AttachSubject(ctx.io, ctx.setup, file);
  if (!subject) {
    const std::string name =
        file.host_path.empty()
            ? AttachName(file.dos_name, ctx.setup.settings.attach_names)
            : AttachNameOfHostPath(file.host_path, ctx.setup.settings.attach_names);
    ConsoleAndLog(ctx.io, "Attach Not Sent : " + name + " - " + subject.error().text);
    return subject.error();
  }
  StoredMessage m = NewMessage(ctx.io, "Ferro", *subject);
  const NodeRecord* node = MarkAsNodeAsks(ctx.setup, ctx.state, m, destination);
  const char* flag_line = nullptr;
  if (node && node->KillFileType == kKillDelete) flag_line = "FLAG KFS";
  if (node && node->KillFileType == kKillTruncate) flag_line = "FLAG TFS";
  if (with_flag == WithFlag::kNo) flag_line = nullptr;
  m.Mark(msg::kAttrPrivate, true);
  m.Mark(msg::kAttrFileAttach, true);
  Address(m, destination, origin);
  if (ctx.setup.settings.netmail_kludges) {
    // The same request as hpt and the like read it, beside the classic line.
    std::string flags = RoutingFlags(node);
    if (flag_line) flags += std::string(flags.empty() ? "" : " ") + (flag_line + 5);
    AppendKludges(ctx.io, ctx.state, m, origin, "", flags);
  }
  if (flag_line) m.AddLine(flag_line);
  std::string where;
  Status saved = (*netmail)->Write(m, ctx.io.clock.Now(), &where);
  if (saved) return saved;
  // A directory kept from an earlier attach was not looked at for this
  // one: a failed save looks whether it is still there, as opening it for
  // every attach did, and one gone is told as one that cannot be opened.
  if (kept) {
    outbox.Close();
    if (!outbox.Directory()) return NetmailNotOpened(ctx.setup);
  }
  TellNotSaved(ctx.io, where, saved.error());
  return saved;
}
