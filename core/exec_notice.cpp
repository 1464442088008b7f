#include "core/exec_notice.h"

#include <string>

#include "core/run_context.h"

uint16_t ExecNotice(RunContext& ctx, const dos::ExecNoticeInfo& info) {
  ctx.console.Line("Executing " + info.full_name);
  return 0;
}

void InstallExecNotice(RunContext& ctx) {
  dos::SetExecNotice([&ctx](const dos::ExecNoticeInfo& info) { return ExecNotice(ctx, info); });
}
