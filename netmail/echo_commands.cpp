#include "netmail/echo_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "netmail/netmail_compose.h"
#include "netmail/robot_commands.h"

namespace {

// Words are counted from 1: word 1 is ALLFIX, word 2 the action, word 3
// the node, read strictly: an address read leniently from a word like
// "garbage" has zone 0 and would equal every free downlink slot. A command
// line that is too short or names no node is refused with one line and
// exit code 1.
Result<FidoAddress> NodeOfCommandLine(RunContext& ctx, size_t minimum_words) {
  std::optional<FidoAddress> node;
  if (ctx.args.size() < minimum_words) {
    ctx.console.Line("Not Enough Parameters!");
  } else if (node = ReadAddress(ctx.args[2]); !node) {
    ConsoleAndLog(ctx, "Invalid Address : \"" + ShownText(ctx.args[2]) +
                           "\" is not a node address (zone:net/node)");
  }
  if (!node) return RunEnds(1);
  return *node;
}

RobotRequest RequestFor(const RunSetup& setup, FidoAddress node, std::string_view action) {
  RobotRequest request;
  request.reply.OwnAddress = setup.config.MainAka;
  request.reply.RequesterAddress = node;
  request.asked_by = "ALLFIX " + std::string(action);
  return request;
}

bool HasNodeRecord(const RunSetup& setup, FidoAddress node) {
  for (const NodeRecord& record : setup.nodes)
    if (SameAddress(record.Address, node)) return true;
  return false;
}

enum class EchoAction { kConnect, kDisconnect };

Status ChangeEchoes(RunContext& ctx, EchoAction action) {
  const bool connect = action == EchoAction::kConnect;
  Result<FidoAddress> given = NodeOfCommandLine(ctx, 4);
  if (!given) return given.error();
  const FidoAddress node = *given;
  ctx.console.Line((connect ? "Adding Echoes for : " : "Deleting Echoes for : ") + ctx.args[2]);
  ctx.console.Line();
  RobotRequest request = RequestFor(ctx, node, connect ? "ADD" : "DELETE");
  for (size_t i = 3; i < ctx.args.size(); ++i) {
    Status changed = connect ? ConnectNode(ctx, request, ctx.args[i])
                             : DisconnectNode(ctx, request, ctx.args[i]);
    if (!changed) return changed;
  }
  for (const std::string& line : request.reply.Lines.lines) ctx.console.Line(line);
  if (connect && !HasNodeRecord(ctx, node))
    ConsoleAndLog(ctx, "No Node Record  : " + FormatAddress(node) +
                           " is not in TICPASS.DAT; its TICs will carry no password");
  return {};
}

}  // namespace

Status AddEchoes(RunContext& ctx) { return ChangeEchoes(ctx, EchoAction::kConnect); }

Status DeleteEchoes(RunContext& ctx) { return ChangeEchoes(ctx, EchoAction::kDisconnect); }

Status NotifyNode(RunContext& ctx) {
  Result<FidoAddress> given = NodeOfCommandLine(ctx, 3);
  if (!given) return given.error();
  const FidoAddress node = *given;
  ctx.console.Line("Notifing : " + ctx.args[2]);
  ctx.console.Line();
  RobotRequest request = RequestFor(ctx, node, "NOTIFY");
  TRY(QueryAreas(ctx, request));
  TRY(ListAreas(ctx, request));
  (void)SendReply(ctx, request.reply);  // a failure is told; nothing waits for the reply
  return {};
}
