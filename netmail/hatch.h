// Hatching a local file into a file echo: ferro SEND.
#pragma once

struct RunContext;

void HatchFile(RunContext& ctx);
