// The process groups of the programs a run starts, written down beside the
// run lock while each runs (FERRO.PGS), so that the next run can stop what a
// killed run left running before it touches WORK: an archiver whose ferro
// was killed goes on unpacking in a group of its own.
//
// A line of the record names one group: its id, its session, the start time
// of its leader (clock ticks since boot, from /proc), the user it runs as
// and the boot it was started in. A group is stopped only when the processes
// found in it still match all of that, so a process id used again by
// another program is left alone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace dos {

constexpr const char* kProgramGroupsFileName = "FERRO.PGS";

// From now on the group of each program RunProgram starts is written to
// FERRO.PGS in this directory (DOS or host form) while it runs; "" turns the
// record off. Only a run holding the run lock keeps the record.
void RecordProgramGroupsIn(const std::string& directory);

// The runner's side: a program's group has started, or has ended with
// everything in it. A record that cannot be written costs only the
// clean-up after a kill: the run's own scratch directory still keeps a
// leftover program away from later runs' files.
void NoteProgramGroupStarted(pid_t group);
void NoteProgramGroupEnded(pid_t group);

// Stops (SIGKILL) each group FERRO.PGS in the directory names that is still
// there and still the one recorded, waits until its processes have ended,
// and removes the record. Answers how many groups were stopped. Nothing here
// fails the caller: a record that cannot be read stops nothing, and the
// run's own scratch directory still keeps a leftover program away from
// later runs' files.
int StopRecordedProgramGroups(const std::string& directory);

// True while some process of the group is alive (a zombie is not).
bool GroupHasLiveMembers(pid_t group);

// Waits until no process of the group is alive, at most `most`. Answers
// whether none is left.
bool WaitUntilGroupEnds(pid_t group, std::chrono::milliseconds most);

// This process's id, for names that must differ from run to run.
long OwnProcessId();

}  // namespace dos
