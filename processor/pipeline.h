// Processing of every inbound TIC file: the default mode of `ferro`.
#pragma once

struct RunContext;

void ProcessTics(RunContext& ctx);
