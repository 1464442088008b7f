#include "core/exec_notice.h"

#include <string>

#include "core/run_context.h"

uint16_t ExecNotice(RunIo& io, const dos::ExecNoticeInfo& info) {
  io.console.Line("Executing " + info.full_name);
  return 0;
}

void InstallExecNotice(RunIo& io) {
  dos::SetExecNotice([&io](const dos::ExecNoticeInfo& info) { return ExecNotice(io, info); });
}
