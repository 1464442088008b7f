// Hub mode: every accepted file goes on to each downlink of its area.
#pragma once

struct RunContext;
struct TicInfo;

// For each used downlink slot of ctx.current_area, in slot order: a
// file-attach netmail for the file, a new TIC in the outbound directory and
// a file-attach netmail for that TIC. Nothing when HubMode is off.
void ForwardToDownlinks(RunContext& ctx, const TicInfo& tic);
