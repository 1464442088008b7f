#include "processor/hold.h"

#include "common/file_ops.h"
#include "core/io_report.h"
#include "core/run_context.h"

Status MoveToHold(RunContext& ctx, const std::string& name) {
  Status moved = CopyFile(ctx.io.console, ctx.setup.config.InboundPath + name,
                          ctx.setup.hold_dir + name, Overwrite::kYes, RemoveSource::kYes);
  if (moved) NoteHeld(ctx.io, ctx.state, name);
  return moved;
}

void NoteHeld(RunIo& io, RunState& state, const std::string& name) {
  if (state.history == nullptr) return;
  const std::string& reason = io.said_last == kHoldLine ? io.said_before : io.said_last;
  if (Status s = state.history->Held(name, reason, CalendarSeconds(io.clock.Now())); !s)
    ConsoleAndLog(io, "Run History     : " + s.error().text);
}
