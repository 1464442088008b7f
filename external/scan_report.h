// What a virus scanner's run says: its verdict by how it ended, what it
// reports it found, and its last words when it could not scan. Pure: the
// run and its output in, values out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/program_run.h"

enum class ScanVerdict {
  kClean,       // exit code 0
  kInfected,    // an exit code of the scanner's list for "found"
  kNotScanned,  // any other exit code, a signal, or no start at all
  kStopped,     // stopped at its time limit
};

// A scanner's exit codes for "found" other than 0 only; clamscan's is 1,
// and its 2 is a scan that failed.
ScanVerdict JudgeScan(const dos::ProgramRun& run, const std::vector<int>& virus_exit_codes);

// What the scanner's output names as found, one text each, in its order:
// a line "PATH: NAME FOUND" (clamscan's) gives "NAME", or "NAME in MEMBER"
// when the file of PATH is not `scanned` (the file's own copy in WORK) but
// a member of its archive. At most kMostFindings; the texts are safe to
// show and cut as LastOutputLine cuts.
constexpr size_t kMostFindings = 10;
std::vector<std::string> ScannerFindings(std::string_view output, std::string_view scanned);

// The last line of the output that holds more than blanks, with control
// bytes shown as "." and cut to kMostShown characters ("..." after a cut);
// "" when there is none. Output comes from a program that read other
// nodes' files: it is never shown raw.
constexpr size_t kMostShown = 160;
std::string LastOutputLine(std::string_view output);
