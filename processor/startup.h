// The frame of a `ferro` run: from start to exit.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/run_lock.h"
#include "processor/hold_release.h"

struct RunContext;

// The whole run: banner, the run lock, configuration, one mode, log
// closed, bulletin. Answers the exit code; only a console or log line that
// cannot be written ends the process at once. A run holds the lock of its data directory from start
// to end; SEND takes it once its questions are answered.
int RunFerro(RunContext& ctx, dos::LockWait wait = dos::LockWait::kWait);

// `ferro --release`: banner, the run lock, configuration, the TICs of HOLD
// (or of the bad-files directory) that match the pattern moved back to the
// inbound, log closed. Answers the exit code.
int RunRelease(RunContext& ctx, dos::LockWait wait, const std::string& pattern,
               ReleaseSource source = ReleaseSource::kHold);

// Makes WORK and HOLD, reads TICBBS.DAT, TICPASS.DAT and the number of
// areas, opens the log and starts the BBS data access. Fails only when the
// run ends.
[[nodiscard]] Status LoadConfiguration(RunContext& ctx);
