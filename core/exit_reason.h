// Why a run ended, for standard error: the console keeps the classic lines,
// and a script or service manager gets one line that names the exit code.
#pragma once

#include <string>
#include <string_view>

class Console;

// The exit codes that are not DOS error numbers: 1 (a fatal condition),
// 64 (the command line, kUsageExitCode of ferro's options), 69
// (kStepsWaitingExitCode), 75 (kLockBusyExitCode).
// "ferro: exit code 1, a fatal condition: Unable to open TICBBS.DAT!": the
// meaning of the code and, where the console's last line tells the cause,
// that line. Pure: the last console line is passed in.
std::string ExitReasonLine(int exit_code, std::string_view last_console_line);

// Writes the reason line to standard error when the code is not 0.
void TellWhyStopped(const Console& console, int exit_code);
