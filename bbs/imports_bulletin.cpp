#include "bbs/imports_bulletin.h"

#include "processor/core/run_context.h"

// Comes with the reports change.
void WriteImportsBulletin(RunContext& ctx) {}
