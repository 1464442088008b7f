// Ferro's own options, which come before the mode word:
//
//   ferro [--config FILE] [--no-wait] [MODE WORDS...]
//   ferro [--config FILE] [--no-wait] [--bad] --release TIC|all
//   ferro [--config FILE] --status [--json]
//   ferro [--config FILE] --report FILE
//   ferro --help | -h          ferro --version | -V
//
// Words from the mode word on belong to the mode (SEND's -A, -D, -S), so a
// word beginning with "-" is an option only before it; "--" ends the
// options.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::string config_path;              // --config, "" when not given
  bool no_wait = false;                 // --no-wait: exit when another run holds the lock
  std::string release;                  // --release: the TIC (or "all") to take out of HOLD
  bool from_bad_files = false;          // --bad: --release takes from the bad-files directory
  bool status = false;                  // --status: what waits, read only
  bool json = false;                    // --json: --status as one JSON object
  std::string report;                   // --report FILE: the HTML report, read only
  std::vector<std::string> mode_words;  // the mode word and what follows it
};

// Exit code for a command line that does not read (EX_USAGE).
constexpr int kUsageExitCode = 64;

// Reads the words after the program name. A failure's text says what is
// wrong, for a line before the usage text.
[[nodiscard]] Result<CommandLine> ParseCommandLine(const std::vector<std::string>& words);

// The usage text: modes, options, and where settings and data are looked for.
std::string UsageText();

// The lines of the ALLFIX verbs, for an ALLFIX run with a word it does not know.
std::string AllfixUsageText();

// "ferro 0.9.0 (Ferro 2.50 Beta 7)" and what follows.
std::string VersionText();
