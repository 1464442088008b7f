// Reporting of DOS I/O results and the fatal end of a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error_text.h"  // IoErrorText, IoFailureText

struct RunContext;
struct DosDateTime;
struct LogStyle;

// Writes the text of `code` as one console line when `print` is set and
// answers the code. Code 1 is written even without `print`; codes 1 and 4
// then end the run with exit code 1.
int ReportIoError(RunContext& ctx, int code, bool print);

// Ends the run at once with the exit code. The log is not closed first.
[[noreturn]] void EndRun(RunContext& ctx, int exit_code);

// "2026-03-07T14:05:09": the local time of a reading, as ISO 8601 writes it.
std::string IsoTimeStamp(const DosDateTime& t);

// The bytes of one log line: control bytes shown as "." (see
// ControlsShown), led by a time stamp when the style says so, then CP437
// with CR LF or UTF-8 with LF. Pure: the time is passed in.
std::string LogLineBytes(std::string_view text, const LogStyle& style, const DosDateTime& now);

// One line to the log when logging, its control bytes shown as "." (see
// LogLineBytes, in the style of the settings); a failing write ends the run
// with the DOS error number.
void LogLine(RunContext& ctx, std::string_view text);
// The same line to the console and, when logging, to the log.
void ConsoleAndLog(RunContext& ctx, std::string_view text);
