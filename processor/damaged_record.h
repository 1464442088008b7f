// A journal record whose contents do not read (empty, garbage, cut short,
// damaged lines): it is set aside, kept for the sysop to look at, and what
// reads of it is finished, so that one damaged record neither stops every
// run nor loses the steps it still names.
#pragma once

#include <string>
#include <vector>

#include "core/journal_store.h"

struct RunIo;
struct RunState;

struct DamagedRecord {
  std::string kept_as;     // the name it was set aside as; "" when it could not be
  bool to_finish = false;  // a record of what reads of it took its place
  std::string tic_left;    // its TIC, when it stays in the journal unfinished
};

// Sets aside the record `name`, whose contents (`text`) do not read
// (`why`), with a log line naming it and what it held as far as it reads.
// A record of what reads takes its place under the same name when enough
// of it reads to finish (see DecodeReadablePart); it is then finished like
// any other. A record that cannot be set aside stays as it is, its TIC
// left with it. Sets state.steps_waiting either way.
DamagedRecord SetAsideDamaged(RunIo& io, RunState& state, JournalStore& journal,
                              const std::string& name, const Failure& why, const std::string& text);

// A line for each record set aside by an earlier run, not yet removed by
// the sysop, other than `told` (set aside by this run); each keeps the
// run's exit code at 69, so that a timer's status shows it.
void TellSetAsideBefore(RunIo& io, RunState& state, JournalStore& journal,
                        const std::vector<std::string>& told);
