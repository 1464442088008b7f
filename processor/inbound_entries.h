// What the inbound directory may hold for us: regular files only. A
// symbolic link would hand a local file (or /dev/zero) to the network, a
// FIFO would hang the run in open, so such entries are never opened or
// followed; they go to HOLD as they are.
#pragma once

#include <string>

struct RunContext;
struct RunSetup;
namespace dos {
struct EntryFacts;
}

enum class Arrival {
  kPlainFile,   // a regular file: may be read and moved
  kAbsent,      // not there, or a directory (no file of that name)
  kHostile,     // a link, FIFO, device or socket
  kUnreadable,  // there, perhaps, but it cannot be looked at (a failing disk)
};

// Looks at the inbound entry of that name without following a link, with
// what it found in *entry (its host path empty unless the entry is there),
// for the steps that follow on the same file. A look that fails is
// kAbsent or kUnreadable: which of them is all a caller acts on.
Arrival LookAtArrival(const RunSetup& setup, const std::string& name, dos::EntryFacts* entry);

// Moves the entry itself (the link, never its target) to HOLD, with a line
// on the console and in the log. Answers whether it was moved.
bool HoldUntouched(RunContext& ctx, const std::string& name);
