// The sysop's echo management from the command line: ALLFIX ADD, DELETE
// and NOTIFY.
#pragma once

struct RunContext;

void AddEchoes(RunContext& ctx);
void DeleteEchoes(RunContext& ctx);
void NotifyNode(RunContext& ctx);
