// The frame of a `ferro` run: from start to exit.
#pragma once

struct RunContext;

// The whole run: banner, configuration, one mode, log closed, bulletin.
// Answers the exit code (fatal conditions end the process directly).
int RunFerro(RunContext& ctx);

// Makes WORK and HOLD, reads TICBBS.DAT, TICPASS.DAT and the number of
// areas, opens the log and starts the BBS data access.
void LoadConfiguration(RunContext& ctx);
