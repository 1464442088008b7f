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
Result<FidoAddress> NodeOfCommandLine(RunIo& io, const RunSetup& setup, size_t minimum_words) {
  std::optional<FidoAddress> node;
  if (setup.args.size() < minimum_words) {
    io.console.Line("Not Enough Parameters!");
  } else if (node = ReadAddress(setup.args[2]); !node) {
    ConsoleAndLog(io, "Invalid Address : \"" + ShownText(setup.args[2]) +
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

bool HasNodeRecord(const RunState& state, FidoAddress node) {
  for (const NodeRecord& record : state.nodes)
    if (SameAddress(record.Address, node)) return true;
  return false;
}

enum class EchoAction { kConnect, kDisconnect };

Status ChangeEchoes(RunContext& ctx, EchoAction action) {
  const bool connect = action == EchoAction::kConnect;
  Result<FidoAddress> given = NodeOfCommandLine(ctx.io, ctx.setup, 4);
  if (!given) return given.error();
  const FidoAddress node = *given;
  ctx.io.console.Line((connect ? "Adding Echoes for : " : "Deleting Echoes for : ") +
                      ctx.setup.args[2]);
  ctx.io.console.Line();
  RobotRequest request = RequestFor(ctx.setup, node, connect ? "ADD" : "DELETE");
  for (size_t i = 3; i < ctx.setup.args.size(); ++i) {
    Status changed = connect ? ConnectNode(ctx, request, ctx.setup.args[i])
                             : DisconnectNode(ctx.io, ctx.state, request, ctx.setup.args[i]);
    if (!changed) return changed;
  }
  for (const std::string& line : request.reply.Lines.lines) ctx.io.console.Line(line);
  if (connect && !HasNodeRecord(ctx.state, node))
    ConsoleAndLog(ctx.io, "No Node Record  : " + FormatAddress(node) +
                              " is not in TICPASS.DAT; its TICs will carry no password");
  return {};
}

}  // namespace

Status AddEchoes(RunContext& ctx) { return ChangeEchoes(ctx, EchoAction::kConnect); }

Status DeleteEchoes(RunContext& ctx) { return ChangeEchoes(ctx, EchoAction::kDisconnect); }

Status NotifyNode(RunContext& ctx) {
  Result<FidoAddress> given = NodeOfCommandLine(ctx.io, ctx.setup, 3);
  if (!given) return given.error();
  const FidoAddress node = *given;
  ctx.io.console.Line("Notifing : " + ctx.setup.args[2]);
  ctx.io.console.Line();
  RobotRequest request = RequestFor(ctx.setup, node, "NOTIFY");
  TRY(QueryAreas(ctx.io, ctx.state, request));
  TRY(ListAreas(ctx.io, ctx.state, request));
  (void)SendReply(ctx, request.reply);  // a failure is told; nothing waits for the reply
  return {};
}
