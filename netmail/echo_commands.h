// The sysop's echo management from the command line: ALLFIX ADD, DELETE
// and NOTIFY. They act for the node named by word 3, as if it had sent the
// request to our main address. A word 3 that does not read as a node
// address is refused with one line and exit code 1, as a command line with
// too few words is; every change to the area file goes into the log. They
// fail only when the run ends.
#pragma once

#include "platform/result.h"

struct RunContext;

// ALLFIX ADD address area [area ...]: connects the node; the results go to
// the console only.
[[nodiscard]] Status AddEchoes(RunContext& ctx);
// ALLFIX DELETE address area [area ...]: disconnects it.
[[nodiscard]] Status DeleteEchoes(RunContext& ctx);
// ALLFIX NOTIFY address: one netmail with its connected areas and every
// listable area.
[[nodiscard]] Status NotifyNode(RunContext& ctx);
