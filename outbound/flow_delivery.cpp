#include "outbound/flow_delivery.h"

#include <map>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "core/io_report.h"
#include "core/journal_record.h"
#include "core/run_context.h"
#include "outbound/flow_batch.h"
#include "outbound/flow_outbound.h"
#include "platform/busy_flag.h"
#include "platform/dos_error.h"

namespace {

// A journal that takes no mark leaves work for a run that can: the run
// says so in its exit code.
void TellJournalError(RunIo& io, RunState& state, const Failure& failure) {
  ConsoleAndLog(io, "Journal Error   : " + failure.text);
  state.steps_waiting = true;
}

// The history's rows of a record's downlinks, once their marks are in
// (or the record is gone, everything done).
void WriteRows(RunIo& io, RunState& state, const std::vector<HistoryForward>& rows) {
  if (state.history == nullptr) return;
  Status s;
  for (const HistoryForward& row : rows)
    if (s) s = state.history->Forwarded(row, CalendarSeconds(io.clock.Now()));
  if (!s) ConsoleAndLog(io, "Run History     : " + s.error().text);
}

// The done marks of the downlinks delivered, one write per record. A
// record that has nothing left to do with them goes instead, its last
// marks unwritten unless it cannot go.
void MarkDelivered(RunIo& io, RunState& state, JournalStore& journal,
                   const std::map<std::string, std::string>& marks,
                   const std::map<std::string, std::vector<HistoryForward>>& rows) {
  for (const auto& [name, lines] : marks) {
    Result<bool> finished = journal.FinishedWith(name, lines);
    if (finished && *finished) {
      Status gone = journal.Finish(name);
      if (gone) {
        WriteRows(io, state, rows.at(name));
        continue;
      }
      TellJournalError(io, state, gone.error());
    }
    if (Status s = journal.Mark(name, lines); !s) {
      // The lines are in: the next run finds them there and adds none.
      TellJournalError(io, state, s.error());
      continue;
    }
    WriteRows(io, state, rows.at(name));
    if (!finished) TellJournalError(io, state, finished.error());
  }
}

}  // namespace

void DeliverFlowLines(RunContext& ctx, JournalStore& journal, FlowDelivery when) {
  std::map<std::string, std::string> marks;
  std::map<std::string, std::vector<HistoryForward>> rows;
  auto append = [&](const FlowNode& node, BusyWait wait) {
    std::vector<std::string_view> sets;
    sets.reserve(node.downlinks.size());
    bool maybe_written = false;
    for (const FlowDownlink& d : node.downlinks) {
      sets.push_back(d.lines);
      maybe_written = maybe_written || d.maybe_written;
    }
    Status appended = AppendFlowLines(ctx.io, ctx.setup, node.names, sets, maybe_written, wait);
    if (appended) {
      // The history's rows only when there is a history to take them.
      const bool keep_rows = ctx.state.history != nullptr;
      for (const FlowDownlink& d : node.downlinks) {
        marks[d.journal_name] += DownlinkDoneMarkLine(d.downlink);
        std::vector<HistoryForward>& kept = rows[d.journal_name];
        if (keep_rows)
          kept.push_back({d.area, d.file, FormatAddress(d.address), node.names.flow_file});
      }
    }
    return appended;
  };
  auto leave = [&](const FlowNode& node, const Failure& why) {
    for (const FlowDownlink& d : node.downlinks)
      ConsoleAndLog(ctx.io, "Left for Next Run: " + d.tic_name + " - not sent to " +
                                FormatAddress(d.address) + ": " + why.text);
    ctx.state.steps_waiting = true;
  };
  // The nodes that are free first; the busy ones are then tried together,
  // so that the wait is the set time however many are busy.
  std::vector<const FlowNode*> busy;
  for (const FlowNode& node : FlowBatchOf(ctx.state).nodes) {
    Status s = append(node, BusyWait::kOnce);
    if (!s && s.error().dos_error == dos::kFileExists)
      busy.push_back(&node);
    else if (!s)
      leave(node, s.error());
  }
  if (when == FlowDelivery::kBatchFull) {
    MarkDelivered(ctx.io, ctx.state, journal, marks, rows);
    // The busy ones wait for the next delivery, the rest are done with.
    FlowBatch kept = FlowBatchOf(ctx.state).ForNextDelivery();
    for (const FlowNode* node : busy)
      for (const FlowDownlink& d : node->downlinks) kept.Add(node->names, d);
    FlowBatchOf(ctx.state) = std::move(kept);
    return;
  }
  const int64_t most = ctx.setup.settings.busy_wait_seconds * 1000;
  for (int64_t waited = 0; !busy.empty() && waited < most; waited += kBusyRetryMilliseconds) {
    dos::PauseMilliseconds(kBusyRetryMilliseconds);
    std::vector<const FlowNode*> still;
    for (const FlowNode* node : busy) {
      Status s = append(*node, BusyWait::kAgain);
      if (!s && s.error().dos_error == dos::kFileExists)
        still.push_back(node);
      else if (!s)
        leave(*node, s.error());
    }
    busy = std::move(still);
  }
  for (const FlowNode* node : busy)
    leave(*node, Fail(dos::kFileExists,
                      "its busy flag " + node->names.busy_flag + " is held by another program"));
  MarkDelivered(ctx.io, ctx.state, journal, marks, rows);
  FlowBatch& batch = FlowBatchOf(ctx.state);
  batch = batch.ForNextDelivery();
}
