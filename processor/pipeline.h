// Processing of every inbound TIC file: the default mode of `ferro`.
#pragma once

#include "platform/result.h"

struct RunContext;

// Takes the list of inbound TICs (oldest first) in full, then handles each:
// area and sender checks, finding the file, the archive steps, the move into
// the area's directory, listing, forwarding, magic name; files it cannot
// place go to HOLD. Ends with the run's new-files message. Before the first
// TIC it finishes what a killed run left in the journal; a journal that
// cannot be read is a failure, and no TIC is touched. A failure that ends
// the run (see RunEnds) comes back as it was made.
[[nodiscard]] Status ProcessTics(RunContext& ctx);
