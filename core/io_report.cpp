#include "core/io_report.h"

#include <string>

#include "common/text.h"
#include "core/run_context.h"

Status ReportIoError(RunContext& ctx, int code, bool print) {
  if (code == 0) return {};
  const char* text = IoErrorText(code);
  if ((print || code == 1) && *text) ctx.console.Line(text);
  if (code == 1 || code == 4) return RunEnds(1);
  return {};
}

void LogLine(RunContext& ctx, std::string_view text) {
  if (!ctx.log_enabled) return;
  // Log lines carry names and texts from other nodes: `cat FERRO.LOG` must
  // not clear the sysop's screen, and a line end inside one would forge a line.
  std::string line = ControlsShown(text);
  line += "\r\n";
  if (int e = ctx.log.Write(line); e != 0 && ctx.lost_output) ctx.lost_output(e);
}

void ConsoleAndLog(RunContext& ctx, std::string_view text) {
  ctx.console.Line(text);
  LogLine(ctx, text);
}
