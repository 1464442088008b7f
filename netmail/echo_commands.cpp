#include "netmail/echo_commands.h"

#include "processor/core/run_context.h"

// Comes with the robot change.
void AddEchoes(RunContext& ctx) {}
void DeleteEchoes(RunContext& ctx) {}
void NotifyNode(RunContext& ctx) {}
