// The steps of an accepted TIC from the move on: replace, move, listing,
// index, the TIC deleted, each downlink, the magic-name line. Before the
// first of them the journal gets a record of everything they need; each
// step marks itself done there. A run that stops anywhere leaves the
// record, and the next run finishes it before it reads any new TIC.
#pragma once

#include <string>
#include <vector>

#include "core/journal_store.h"

class NetmailOutbox;
struct RunContext;
struct RunIo;
struct RunState;
struct TicAtHand;
struct TicInfo;

struct ImportOutcome {
  bool imported = false;  // the file is in its area (and so was sent on)
  // The magic line is this import's: written, or left to the run that
  // moves the file.
  bool magic_done = false;
};

// Imports the arrived file of an accepted TIC (area `area_number`, its
// record in at_hand.area) into `directory`, and forwards it when the node is
// a hub, its file attaches into `netmail`, kept for the run. A step that
// fails for a reason that may pass (a full disk, a full netmail directory)
// leaves the record for the next run and sets ctx.state.steps_waiting. Fails only when the run
// ends: the record keeps the marks written until then.
[[nodiscard]] Result<ImportOutcome> ImportAccepted(RunContext& ctx, JournalStore& journal,
                                                   NetmailOutbox& netmail, const TicAtHand& at_hand,
                                                   TicInfo& tic, int area_number,
                                                   const std::string& tic_name,
                                                   const std::string& directory);

// Writes the file-index entries the imports gathered (see index_batch.h),
// one rewrite per index, and marks each import's index step done, or drops
// its record when that was its last step. An index not written leaves its
// imports' records for the next run. Fails only when the run ends.
[[nodiscard]] Status WriteGatheredIndexes(RunIo& io, RunState& state, JournalStore& journal);

// Finishes every record a killed run left, oldest first, with a log line
// each. *file_found is set when one of them listed its file. A record whose
// contents do not read is set aside and what reads of it finished (see
// damaged_record.h); one that can take no mark is left whole, nothing of it
// started. The TICs of records left with their TIC in the inbound go into
// *tics_kept: they are not taken as new. A record that cannot be read at
// all is a failure: the run must not go on without it; so is one that
// ends the run, which the caller passes up unchanged.
[[nodiscard]] Status FinishPendingImports(RunContext& ctx, JournalStore& journal,
                                          NetmailOutbox& netmail, bool* file_found,
                                          std::vector<std::string>* tics_kept);
