// Reporting of DOS I/O results, and the failures that end a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error_text.h"  // IoErrorText, IoFailureText
#include "platform/result.h"

struct RunIo;
struct DosDateTime;
struct LogStyle;
struct LogFields;

// How much a log line matters, for the JSON log; the classic log has no
// levels.
enum class LogLevel { kInfo, kWarning, kError };

// Writes the text of `code` as one console line when `print` is set. Code 1
// is written even without `print`. Codes 1 and 4 end the run with exit code
// 1: the answer is then RunEnds(1), otherwise it is a success.
[[nodiscard]] Status ReportIoError(RunIo& io, dos::DosError code, bool print);
// The same for the DOS error of an operation's answer (none when it worked).
[[nodiscard]] Status ReportIoError(RunIo& io, const Status& done, bool print);

// "2026-03-07T14:05:09": the local time of a reading, as ISO 8601 writes it.
std::string IsoTimeStamp(const DosDateTime& t);

// The bytes of one log line: control bytes shown as "." (see
// ControlsShown), led by a time stamp when the style says so, then CP437
// with CR LF or UTF-8 with LF. Pure: the time is passed in.
std::string LogLineBytes(std::string_view text, const LogStyle& style, const DosDateTime& now);

// One line to the log when logging, its control bytes shown as "." (see
// LogLineBytes, in the style of io.log_style). A failing write hands its DOS
// error number to io.lost_output, which the program's entry sets to end the run.
void LogLine(RunIo& io, std::string_view text, LogLevel level = LogLevel::kInfo);
// The same line to the console and, when logging, to the log.
void ConsoleAndLog(RunIo& io, std::string_view text, LogLevel level = LogLevel::kInfo);

// One line of the JSON log: an object with time, level, tic, area, file,
// node (null when empty) and message, in UTF-8, ended by LF. Pure.
std::string JsonLogLine(std::string_view text, LogLevel level, const LogFields& fields,
                        const DosDateTime& now);
