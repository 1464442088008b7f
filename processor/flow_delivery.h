// The end of a TIC run with the flow-file outbound: each node's gathered
// lines are appended under its busy flag, and only then are its downlinks
// marked done in the journal. A node that stays busy, or whose flow file
// cannot be written, leaves its downlinks for the next run.
#pragma once

#include "core/journal_store.h"

struct RunContext;

void DeliverFlowLines(RunContext& ctx, JournalStore& journal);
