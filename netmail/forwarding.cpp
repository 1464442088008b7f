#include "netmail/forwarding.h"

#include "processor/core/run_context.h"
#include "processor/core/tic_file.h"

// Filled in with the netmail change.
void ForwardToDownlinks(RunContext& ctx, const TicInfo& tic) {}
