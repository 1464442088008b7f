#include "core/exit_reason.h"

#include "core/run_context.h"
#include "platform/console.h"
#include "platform/dos_error_text.h"
#include "platform/run_lock.h"

std::string ExitReasonLine(int exit_code, std::string_view last_console_line) {
  std::string meaning;
  bool cause_on_console = true;
  switch (exit_code) {
    case 1:
      meaning = "a fatal condition";
      break;
    case 64:
      meaning = "a command line that does not read";
      break;
    case kStepsWaitingExitCode:
      meaning = "the run is done, but some steps wait for the next run (the log says which)";
      cause_on_console = false;
      break;
    case dos::kLockBusyExitCode:
      meaning = "another run holds the data directory";
      break;
    default:
      meaning = "DOS error " + std::to_string(exit_code) + " (" +
                IoFailureText(dos::DosError(exit_code)) + ")";
      break;
  }
  std::string line = "ferro: exit code " + std::to_string(exit_code) + ", " + meaning;
  if (cause_on_console && !last_console_line.empty()) line += ": " + std::string(last_console_line);
  return line;
}

void TellWhyStopped(const Console& console, int exit_code) {
  if (exit_code == 0) return;
  WriteDiagnostic(ExitReasonLine(exit_code, console.last_line()));
}
