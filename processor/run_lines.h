// The lines a run's log starts with beyond the classic ones ([log]
// run_lines): where it read its TICs, which settings file, which mode, so
// an inbound pointed elsewhere does not pass for a quiet day.
#pragma once

#include <string>

struct RunIo;
struct RunSetup;

// "IMPORT", "SEND", "ALLFIX MGR": the mode the run's words choose.
std::string RunModeName(const RunSetup& setup);

// Logs the inbound (when the mode reads it), the settings file and the
// mode, when [log] run_lines is set.
void LogRunLines(RunIo& io, const RunSetup& setup, bool with_inbound);
