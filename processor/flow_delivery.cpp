#include "processor/flow_delivery.h"

#include <map>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "core/io_report.h"
#include "core/journal_record.h"
#include "core/run_context.h"
#include "netmail/flow_outbound.h"

namespace {

// The done marks of the downlinks delivered, one write per record; a
// record with nothing left to do goes.
void MarkDelivered(RunContext& ctx, JournalStore& journal,
                   const std::map<std::string, std::string>& marks) {
  for (const auto& [name, lines] : marks) {
    if (Status s = journal.Mark(name, lines); !s) {
      // The lines are in: the next run finds them there and adds none.
      ConsoleAndLog(ctx, "Journal Error   : " + s.error().text);
      continue;
    }
    Result<JournalRecord> record = journal.Load(name);
    if (!record) {
      ConsoleAndLog(ctx, "Journal Error   : " + record.error().text);
      continue;
    }
    if (!record->Finished()) continue;
    if (Status s = journal.Finish(name); !s)
      ConsoleAndLog(ctx, "Journal Error   : " + s.error().text);
  }
}

}  // namespace

void DeliverFlowLines(RunContext& ctx, JournalStore& journal) {
  std::map<std::string, std::string> marks;
  for (const FlowNode& node : ctx.flow_batch.nodes) {
    std::vector<std::string> sets;
    bool maybe_written = false;
    for (const FlowDownlink& d : node.downlinks) {
      sets.push_back(d.lines);
      maybe_written = maybe_written || d.maybe_written;
    }
    Status appended = AppendFlowLines(ctx, node.names, sets, maybe_written);
    if (!appended) {
      for (const FlowDownlink& d : node.downlinks)
        ConsoleAndLog(ctx, "Left for Next Run: " + d.tic_name + " - not sent to " +
                               FormatAddress(d.address, true) + ": " + appended.error().text);
      ctx.steps_waiting = true;
      continue;
    }
    for (const FlowDownlink& d : node.downlinks)
      marks[d.journal_name] += DownlinkDoneMarkLine(d.downlink);
  }
  ctx.flow_batch.nodes.clear();
  MarkDelivered(ctx, journal, marks);
}
