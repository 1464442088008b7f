// Reporting of DOS I/O results, and the failures that end a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error_text.h"  // IoErrorText, IoFailureText
#include "platform/result.h"

struct RunContext;
struct DosDateTime;
struct LogStyle;

// Writes the text of `code` as one console line when `print` is set. Code 1
// is written even without `print`. Codes 1 and 4 end the run with exit code
// 1: the answer is then RunEnds(1), otherwise it is a success.
[[nodiscard]] Status ReportIoError(RunContext& ctx, int code, bool print);

// "2026-03-07T14:05:09": the local time of a reading, as ISO 8601 writes it.
std::string IsoTimeStamp(const DosDateTime& t);

// The bytes of one log line: control bytes shown as "." (see
// ControlsShown), led by a time stamp when the style says so, then CP437
// with CR LF or UTF-8 with LF. Pure: the time is passed in.
std::string LogLineBytes(std::string_view text, const LogStyle& style, const DosDateTime& now);

// One line to the log when logging, its control bytes shown as "." (see
// LogLineBytes, in the style of the settings). A failing write hands its DOS
// error number to ctx.lost_output, which the program's entry sets to end the run.
void LogLine(RunContext& ctx, std::string_view text);
// The same line to the console and, when logging, to the log.
void ConsoleAndLog(RunContext& ctx, std::string_view text);
