// An orphan: a TIC whose file is not in the inbound directory, and no file
// of its base name either. Mailers often deliver a TIC a session before its
// file, so an orphan waits (with a line each run that says since when) for
// `[receipt] orphan_hours`; only then does it go to HOLD, or is deleted
// when KillOrphanTics is set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

struct RunContext;
struct TicInfo;

enum class OrphanFate {
  kWaiting,  // left in the inbound for a later run
  kHeld,     // moved to HOLD for the sysop
  kDeleted,  // deleted (KillOrphanTics)
};

// How long an orphan has waited, from the TIC's modification time (a
// time ahead of the clock counts as none).
struct OrphanWait {
  DosDateTime since;
  int64_t seconds = 0;
};
OrphanWait WaitOf(int64_t tic_mtime_ns, const DosDateTime& now);

// The text after the TIC's name in an orphan's lines, e.g. "LOST.TXT has
// not arrived since 03/05/26 10:00:00 (4 of 24 hours)"; `limit_hours`
// appears only while the TIC still waits.
std::string OrphanReason(const std::string& file, const OrphanWait& wait, int64_t limit_hours,
                         bool waiting);

// Waits, holds or deletes the orphan `tic_name` (whose TIC has tic.File),
// with its line on the console and in the log.
OrphanFate HandleOrphan(RunContext& ctx, const TicInfo& tic, const std::string& tic_name,
                        int64_t tic_mtime_ns);
