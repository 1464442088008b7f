#include "netmail/hatch.h"

#include "processor/core/run_context.h"

// Comes with the hatching change.
void HatchFile(RunContext& ctx) {}
