#include "processor/core/tic_file.h"

#include "processor/core/run_context.h"

// Filled in with the import change.
void ReadTic(RunContext& ctx, std::string_view full_name, TicInfo* tic) { *tic = TicInfo{}; }

std::string WriteTic(RunContext& ctx, const TicOut& tic) { return {}; }
