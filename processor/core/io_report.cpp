#include "processor/core/io_report.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/text.h"
#include "processor/core/run_context.h"

const char* IoErrorText(int code) {
  switch (code) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many files open";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access code";
    case 15: return "Invalid drive specification";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No More Files";
    case 100: return "Disk Read Error";
    case 101: return "Disk Write Error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 150: return "Disk is write protected";
    default: return "";
  }
}

std::string IoFailureText(int code) {
  if (const char* text = IoErrorText(code); *text) return text;
  switch (code) {
    case 5: return "Access denied";
    case 8: return "Not enough memory";
    case 80: return "File already exists";
    default: return "DOS error " + std::to_string(code);
  }
}

int ReportIoError(RunContext& ctx, int code, bool print) {
  if (code == 0) return 0;
  const char* text = IoErrorText(code);
  if ((print || code == 1) && *text) ctx.console.Line(text);
  if (code == 1 || code == 4) EndRun(ctx, 1);
  return code;
}

void EndRun(RunContext& ctx, int exit_code) {
  (void)ctx;
  std::_Exit(exit_code);
}

void LogLine(RunContext& ctx, std::string_view text) {
  if (!ctx.log_enabled) return;
  // Log lines carry names and texts from other nodes: `cat FERRO.LOG` must
  // not clear the sysop's screen, and a line end inside one would forge a line.
  std::string line = ControlsShown(text);
  line += "\r\n";
  if (int e = ctx.log.Write(line)) EndRun(ctx, e);
}

void ConsoleAndLog(RunContext& ctx, std::string_view text) {
  ctx.console.Line(text);
  LogLine(ctx, text);
}
