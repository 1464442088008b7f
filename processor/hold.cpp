#include "processor/hold.h"

#include "common/file_ops.h"
#include "core/run_context.h"

Status MoveToHold(RunContext& ctx, const std::string& name) {
  return CopyFile(ctx.console, ctx.config.InboundPath + name, ctx.hold_dir + name,
                  Overwrite::kYes, RemoveSource::kYes);
}
