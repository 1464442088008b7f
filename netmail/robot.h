// The request robot: netmail to FERRO or ALLFIX.
#pragma once

struct RunContext;

void RunRobot(RunContext& ctx);
