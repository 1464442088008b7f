#include "netmail/robot.h"

#include "common/text.h"
#include "netmail/message_directory.h"
#include "netmail/message_text.h"
#include "netmail/netmail_compose.h"
#include "netmail/robot_commands.h"
#include "core/io_report.h"
#include "core/run_context.h"

namespace {

constexpr int kBodyLineWidth = 78;

}  // namespace

bool IsRequest(const StoredMessage& m) {
  const std::string to = UpperCase(m.to);
  return (to == "FERRO" || to == "ALLFIX") && !m.Has(msg::kAttrReceived);
}

Status RunRobot(RunContext& ctx) {
  Result<MessageDirectory> netmail = MessageDirectory::Open(ctx.config.NetmailPath);
  if (!netmail) return {};
  // A directory that cannot be searched holds no requests.
  (void)netmail->Rescan();
  RobotRequest request;
  request.asked_by = "netmail request";
  for (int32_t n = netmail->NextAfter(0); n != 0; n = netmail->NextAfter(n)) {
    Result<StoredMessage> m = netmail->Read(n);
    if (!m || !IsRequest(*m)) continue;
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
    if (CheckPassword(ctx, request, request.password)) {
      ctx.console.Line("Password OK!");
      MessageTextReader text(m->text);
      if (Status s = HandleCommandLine(ctx, request, text.Line(kBodyLineWidth)); !s) return s;
      while (!text.AtEnd()) {
        if (Status s = HandleCommandLine(ctx, request, text.Line(kBodyLineWidth)); !s) return s;
      }
    } else {
      ctx.console.Line("Password Failed!");
    }
    // A request whose reply was not saved stays, and the next run answers
    // it: deleting it would lose the answer without a trace.
    const std::string request_file = netmail->FileOf(n);
    if (Status replied = SendReply(ctx, request.reply); !replied) {
      ConsoleAndLog(ctx, "Left for Next Run: " + request_file + " - its reply was not saved");
      ctx.steps_waiting = true;
      continue;
    }
    (void)netmail->Delete(n);  // a request that cannot be deleted is answered again next run
  }
  return {};
}
