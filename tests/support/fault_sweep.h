// Sweeps of a FaultNode run: fail or kill at call 1, 2, 3 ... and check the
// node after each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fault_injection.h"
#include "tests/support/fault_node.h"

struct SweepReport {
  uint64_t calls_in_run = 0;  // calls an undisturbed run makes
  uint64_t points_tried = 0;
  std::vector<std::string> failures;  // one line per broken run
  std::vector<std::string> notes;     // outcomes the import order allows
};

// How thorough a sweep is: the short sweep tries a spread of points that
// CI can afford; FERRO_SWEEP=full in the environment tries every call.
bool FullSweepRequested();

// Which calls of a run a sweep fails.
enum class SweptCalls {
  kAll,
  kWrites,  // the calls a full disk can fail
  kOpens,   // the calls that take a handle (open, opendir)
};

// The calls of an undisturbed run to try: those of that kind, about
// `budget` of them spread evenly plus the first and last call of each kind
// of call, unless the full sweep is requested.
std::vector<uint64_t> SweepPoints(const std::vector<SysCall>& kinds, size_t budget,
                                  SweptCalls which);

// One undisturbed run of ferro with these words on a fresh node: its call
// count and kinds, and the node it leaves (the reference).
struct ReferenceRun {
  ChildOutcome outcome;
  Snapshot before;
  Snapshot after;
};
// `history`: the node keeps a run history.
ReferenceRun RunReference(const std::vector<std::string>& args,
                          SweepOutbound outbound = SweepOutbound::kMessages, bool history = false);

// Fails each point of that kind (with `error`; `persistent` keeps failing
// every later write, as a full disk does) on a fresh node and checks the
// invariants.
SweepReport SweepFailures(const std::vector<std::string>& args, int error, bool persistent,
                          SweptCalls which, size_t budget,
                          SweepOutbound outbound = SweepOutbound::kMessages);

// Kills ferro at each point on a fresh node, checks the node, reruns it to
// completion and checks the recovered node.
SweepReport SweepKills(const std::vector<std::string>& args, size_t budget,
                       SweepOutbound outbound = SweepOutbound::kMessages);

// Kills a hatch (`args`) at each point on a fresh node, checks the node,
// and then has it finished as a sysop would: by the next TIC run when the
// journal holds its record, else, when it sent nothing, by the same hatch
// again and then the TIC run. The recovered node is checked against an
// undisturbed hatch followed by a TIC run.
SweepReport SweepKilledHatches(const std::vector<std::string>& args, size_t budget,
                               SweepOutbound outbound = SweepOutbound::kMessages);

// Failure lines, at most `limit` of them, as one text.
std::string Summarise(const SweepReport& report, size_t limit = 15);
