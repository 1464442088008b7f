// The imports bulletin: a framed table of the files imported in this run.
#pragma once

struct RunContext;

void WriteImportsBulletin(RunContext& ctx);
