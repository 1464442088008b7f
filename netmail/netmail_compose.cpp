#include "netmail/netmail_compose.h"

#include "processor/core/run_context.h"

void AddReplyLine(ReplyLines& reply, std::string_view text) {
  reply.lines.emplace_back(text.substr(0, 255));
}

void ClearReplyLines(ReplyLines& reply) { reply.lines.clear(); }

// Filled in with the stored-message driver.
void SendReply(RunContext& ctx, ReplyState& reply) {}

void SendFileAttach(RunContext& ctx, FidoAddress destination, FidoAddress origin,
                    std::string_view file, WithFlag with_flag) {}

const std::vector<std::string>& HelpBlockLines() {
  static const std::vector<std::string> lines;
  return lines;
}
