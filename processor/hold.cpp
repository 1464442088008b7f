#include "processor/hold.h"

#include "common/file_ops.h"
#include "core/io_report.h"
#include "core/run_context.h"

Status MoveToHold(RunContext& ctx, const std::string& name) {
  Status moved = CopyFile(ctx.console, ctx.config.InboundPath + name, ctx.hold_dir + name,
                          Overwrite::kYes, RemoveSource::kYes);
  if (moved) NoteHeld(ctx, name);
  return moved;
}

void NoteHeld(RunContext& ctx, const std::string& name) {
  if (ctx.history == nullptr) return;
  const std::string& reason = ctx.said_last == kHoldLine ? ctx.said_before : ctx.said_last;
  if (Status s = ctx.history->Held(name, reason, CalendarSeconds(ctx.clock.Now())); !s)
    ConsoleAndLog(ctx, "Run History     : " + s.error().text);
}
