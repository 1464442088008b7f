// Releasing what waits in HOLD: a TIC (and the file it names) moved back
// into the inbound, where the next run takes it as if it had just come.
#pragma once

#include <string>

#include "platform/result.h"

struct RunContext;

// Which TICs `--release` names: "all" (any case) is every TIC in HOLD,
// anything else a TIC name, DOS wildcards allowed.
std::string ReleasePattern(const std::string& word);

// Moves each TIC of HOLD that matches the pattern, with its file when HOLD
// holds it, into the inbound, never over a file there; one console and log
// line for each. Fails (exit code 1) when no TIC matches, or when one could
// not be released; the others are released all the same.
[[nodiscard]] Status ReleaseFromHold(RunContext& ctx, const std::string& pattern);
