// A run that was killed can leave the temporary files it was writing
// under (a TIC, a message, an area file copied from another file system).
// The next run removes them before it starts, while it holds the run lock
// so no other run is writing any: only names of Ferro's own temporary
// patterns, in the directories Ferro writes to.
#pragma once

#include <string>
#include <vector>

struct RunContext;

// True for the names Ferro writes under before renaming into place.
bool IsFerroTemporaryName(const std::string& name);

// Every directory this node's runs write to: the data directory, WORK,
// HOLD, the journal, outbound, netmail, bad files, pass-through and each
// area's directory (each once).
std::vector<std::string> WrittenDirectories(RunContext& ctx);

// Removes the temporary files found there; answers how many went.
int RemoveStrayTemporaries(const std::vector<std::string>& directories);
