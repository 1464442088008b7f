#include "netmail/echo_commands.h"

#include <string>

#include "common/fido_address.h"
#include "netmail/netmail_compose.h"
#include "netmail/robot_commands.h"
#include "processor/core/io_report.h"
#include "processor/core/run_context.h"

namespace {

// Words are counted from 1: word 1 is ALLFIX, word 2 the action.
void RequireWords(RunContext& ctx, size_t minimum) {
  if (ctx.args.size() >= minimum) return;
  ctx.console.Line("Not Enough Parameters!");
  EndRun(ctx, 1);
}

RobotRequest RequestFor(RunContext& ctx) {
  RobotRequest request;
  request.reply.OwnAddress = ctx.config.MainAka;
  request.reply.RequesterAddress = ParseAddress(ctx.args[2]);
  return request;
}

enum class EchoAction { kConnect, kDisconnect };

void ChangeEchoes(RunContext& ctx, EchoAction action) {
  RequireWords(ctx, 4);
  ctx.console.Line((action == EchoAction::kConnect ? "Adding Echoes for : "
                                                   : "Deleting Echoes for : ") +
                   ctx.args[2]);
  ctx.console.Line();
  RobotRequest request = RequestFor(ctx);
  for (size_t i = 3; i < ctx.args.size(); ++i) {
    if (action == EchoAction::kConnect) ConnectNode(ctx, request, ctx.args[i]);
    else DisconnectNode(ctx, request, ctx.args[i]);
  }
  for (const std::string& line : request.reply.Lines.lines) ctx.console.Line(line);
}

}  // namespace

void AddEchoes(RunContext& ctx) { ChangeEchoes(ctx, EchoAction::kConnect); }

void DeleteEchoes(RunContext& ctx) { ChangeEchoes(ctx, EchoAction::kDisconnect); }

void NotifyNode(RunContext& ctx) {
  RequireWords(ctx, 3);
  ctx.console.Line("Notifing : " + ctx.args[2]);
  ctx.console.Line();
  RobotRequest request = RequestFor(ctx);
  QueryAreas(ctx, request);
  ListAreas(ctx, request);
  SendReply(ctx, request.reply);
}
