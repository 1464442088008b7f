// What must hold of a FaultNode after any run, however it ended: nothing
// lost, nothing half written under a final name, no data file torn.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fault_node.h"

// Every broken rule as one line; empty when all hold. `before` is the node
// as built, `after` as the run left it, `reference` as an undisturbed run
// left it (for what a whole record or entry looks like).
std::vector<std::string> CheckNodeInvariants(const FaultNode& node, const Snapshot& before,
                                             const Snapshot& after, const Snapshot& reference);

// After a killed run and a clean rerun, everything an undisturbed run does
// is done, and only the allowed repeats happen: each accepted file is in
// its area, listed and indexed as often as the undisturbed run lists and
// indexes it; each downlink has its file attach and TIC attach for it (at
// most one more pair per kill); no TIC waits in the inbound that the
// undisturbed run took; no temporary file and no journal record is left.
std::vector<std::string> CheckImportsComplete(const FaultNode& node, const Snapshot& after,
                                              const Snapshot& reference, int kills);

// After a crashed run and a clean rerun: the invariants above, and no file
// is listed more often than an undisturbed run lists it.
std::vector<std::string> CheckRecoveredNode(const FaultNode& node, const Snapshot& before,
                                            const Snapshot& after, const Snapshot& reference);

// The files that lie in their area after the rerun but are missing from its
// listing. The order of the import (move, TIC deleted, entry written) makes
// this the outcome of a crash between the move and the listing write: the
// rerun finds the TIC without its file, or no TIC at all.
std::vector<std::string> UnlistedAfterRecovery(const FaultNode& node, const Snapshot& after,
                                               const Snapshot& reference);

// With a run history kept: every import row of HISTORY.DB has its file
// out of the inbound, every forward row its attach or flow-file line in the
// outbound. A row may be missing after a kill; one without its step may not.
std::vector<std::string> CheckHistoryRows(const Snapshot& after);

// True for the temporary names the system writes under before renaming
// into place ("~FERRO123_4.TMP", "TICAREAS.$$$"), which may be left by a
// crash.
bool IsTemporaryName(const std::string& leaf);

// The stored messages in the netmail directory. More after a crash and a
// rerun than after an undisturbed run means something was sent twice: a
// crash between saving the robot's answer and deleting its request makes
// the rerun answer that request again.
int MessagesInNetmail(const Snapshot& node);
