// Releasing what waits in HOLD, or in the bad-files directory: a TIC (and
// the file it names) moved back into the inbound, where the next run takes
// it as if it had just come.
#pragma once

#include <string>

#include "platform/result.h"

struct RunIo;
struct RunSetup;

// Which TICs `--release` names: "all" (any case) is every TIC there,
// anything else a TIC name, DOS wildcards allowed.
std::string ReleasePattern(const std::string& word);

// Where `--release` takes them from: HOLD, or with `--bad` the bad-files
// directory, where the virus scan puts an infected file and its TIC.
enum class ReleaseSource { kHold, kBadFiles };

// Moves each TIC of the source that matches the pattern, with its file
// when the source holds it, into the inbound, never over a file there; one
// console and log line for each. From the bad-files directory it also
// brings back the file of each matching TIC still in the inbound, as a
// scan that kept the TIC there left it. Fails (exit code 1) when no TIC
// matches, or when one could not be released; the others are released all
// the same.
[[nodiscard]] Status ReleaseFrom(RunIo& io, const RunSetup& setup, ReleaseSource source,
                                 const std::string& pattern);
