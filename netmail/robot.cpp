#include "netmail/robot.h"

#include "processor/core/run_context.h"

// Comes with the robot change.
void RunRobot(RunContext& ctx) {}
