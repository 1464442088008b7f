#include "processor/pipeline.h"

#include "processor/core/run_context.h"

// The TIC pipeline comes with the import change.
void ProcessTics(RunContext& ctx) {}
