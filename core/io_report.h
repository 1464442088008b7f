// Reporting of DOS I/O results, and the failures that end a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error_text.h"  // IoErrorText, IoFailureText
#include "platform/result.h"

struct RunContext;

// Writes the text of `code` as one console line when `print` is set. Code 1
// is written even without `print`. Codes 1 and 4 end the run with exit code
// 1: the answer is then RunEnds(1), otherwise it is a success.
[[nodiscard]] Status ReportIoError(RunContext& ctx, int code, bool print);

// One line to the log when logging, its control bytes shown as "." (see
// ControlsShown). A failing write hands its DOS error number to
// ctx.lost_output, which the program's entry sets to end the run.
void LogLine(RunContext& ctx, std::string_view text);
// The same line to the console and, when logging, to the log.
void ConsoleAndLog(RunContext& ctx, std::string_view text);
