// Processing of every inbound TIC file: the default mode of `ferro`.
#pragma once

struct RunContext;

// Takes the list of inbound TICs (oldest first) in full, then handles each:
// area and sender checks, finding the file, the archive steps, the move into
// the area's directory, listing, forwarding, magic name; files it cannot
// place go to HOLD. Ends with the run's new-files message.
void ProcessTics(RunContext& ctx);
