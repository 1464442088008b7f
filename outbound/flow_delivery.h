// The end of a TIC run with the flow-file outbound: each node's gathered
// lines are appended under its busy flag, and only then are its downlinks
// marked done in the journal. A node that stays busy, or whose flow file
// cannot be written, leaves its downlinks for the next run.
#pragma once

#include "core/journal_store.h"

struct RunContext;

enum class FlowDelivery {
  kEndOfRun,
  // The batch is full, between two TICs: a busy node is not waited for
  // and keeps its lines for a later delivery.
  kBatchFull,
};

void DeliverFlowLines(RunContext& ctx, JournalStore& journal,
                      FlowDelivery when = FlowDelivery::kEndOfRun);
