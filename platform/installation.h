// Where an installed Ferro finds its companions, and what a program sets
// up for the programs it starts.
//
// The install puts the adapters and the manual at fixed places relative to
// the programs (bin/../libexec/ferro, bin/../share/ferro/FERRO.DOC), so
// they are found from the running program's own directory wherever the
// tree was installed or unpacked.
#pragma once

#include <string>

#include "platform/result.h"

namespace dos {

// The host directory of the running program ("" when it cannot be told).
std::string ProgramDirectory();

// The installed adapter directory and manual of the running program, as
// host paths; "" when the program does not run from an installed tree
// (a build directory) and nothing is there.
std::string InstalledAdapterDirectory();
std::string InstalledManualPath();

// Puts `directory` at the front of PATH, for the program search (which
// tries the current directory before PATH) and for the programs started.
// An empty directory, or one already first, changes nothing.
void PutFirstOnPath(const std::string& directory);

// The file creation mask (umask) of this process and what it starts.
void SetCreationMask(unsigned mask);

}  // namespace dos
