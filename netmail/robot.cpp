#include "netmail/robot.h"

#include <memory>

#include "common/text.h"
#include "netmail/message_area.h"
#include "netmail/netmail_compose.h"
#include "netmail/robot_commands.h"
#include "core/run_context.h"

namespace {

constexpr int kBodyLineWidth = 78;

}  // namespace

Status RunRobot(RunContext& ctx) {
  std::unique_ptr<MessageArea> area;
  if (!OpenArea("F" + ctx.config.NetmailPath, ctx.clock, &area)) return {};
  area->FindAddressedFirst("FERRO", "ALLFIX");
  RobotRequest request;
  request.asked_by = "netmail request";
  while (area->HasCurrent()) {
    // Each reply holds only what its own request asked for, also when an
    // earlier reply could not be written.
    ClearReplyLines(request.reply.Lines);
    request.reply.HelpRequested = false;
    // The reply comes from whichever of our addresses the request went to.
    request.reply.OwnAddress = area->GetDestination();
    request.reply.RequesterAddress = area->GetOrigin();
    request.reply.RequesterName = area->GetSender();
    request.reply.RequestMsgId = area->GetMsgId();
    request.password = CutTo(area->GetSubject(), kPasswordWidth);
    if (CheckPassword(ctx, request, request.password)) {
      ctx.console.Line("Password OK!");
      area->ReadHeader();
      if (Status s = HandleCommandLine(ctx, request, area->ReadLine(kBodyLineWidth)); !s) return s;
      while (!area->AtEndOfText()) {
        if (Status s = HandleCommandLine(ctx, request, area->ReadLine(kBodyLineWidth)); !s)
          return s;
      }
    } else {
      ctx.console.Line("Password Failed!");
    }
    SendReply(ctx, request.reply);
    area->DeleteCurrent();
    area->FindAddressedNext();
  }
  ReleaseArea(&area);
  return {};
}
