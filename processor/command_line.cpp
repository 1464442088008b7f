#include "processor/command_line.h"

#include "common/version.h"
#include "config/host_settings.h"

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() < 2 || w[0] != '-') break;  // the mode word ("-" alone is one too)
    if (w == "--") {
      ++i;
      break;
    }
    if (w == "--help" || w == "-h") {
      line.action = CommandLine::Action::kHelp;
    } else if (w == "--version" || w == "-V") {
      line.action = CommandLine::Action::kVersion;
    } else if (w == "--no-wait") {
      line.no_wait = true;
    } else if (w == "--config") {
      if (i + 1 >= words.size())
        return ExitWith(kUsageExitCode, "ferro: --config needs a file name");
      line.config_path = words[++i];
    } else if (w == "--status") {
      line.status = true;
    } else if (w == "--report") {
      if (i + 1 >= words.size())
        return ExitWith(kUsageExitCode, "ferro: --report needs a file name");
      line.report = words[++i];
    } else if (w.rfind("--report=", 0) == 0) {
      line.report = w.substr(9);
      if (line.report.empty()) return ExitWith(kUsageExitCode, "ferro: --report needs a file name");
    } else if (w == "--json") {
      line.json = true;
    } else if (w == "--bad") {
      line.from_bad_files = true;
    } else if (w == "--release") {
      if (i + 1 >= words.size())
        return ExitWith(kUsageExitCode, "ferro: --release needs a TIC name, or all");
      line.release = words[++i];
    } else if (w.rfind("--release=", 0) == 0) {
      line.release = w.substr(10);
      if (line.release.empty())
        return ExitWith(kUsageExitCode, "ferro: --release needs a TIC name, or all");
    } else if (w.rfind("--config=", 0) == 0) {
      line.config_path = w.substr(9);
      if (line.config_path.empty())
        return ExitWith(kUsageExitCode, "ferro: --config needs a file name");
    } else {
      return ExitWith(kUsageExitCode, "ferro: unknown option " + w);
    }
  }
  line.mode_words.assign(words.begin() + long(i), words.end());
  if (line.from_bad_files && line.release.empty())
    return ExitWith(kUsageExitCode, "ferro: --bad goes with --release");
  if (line.json && !line.status)
    return ExitWith(kUsageExitCode, "ferro: --json goes with --status");
  if (line.status && !line.release.empty())
    return ExitWith(kUsageExitCode, "ferro: --status and --release do not go together");
  if (line.status && !line.mode_words.empty())
    return ExitWith(kUsageExitCode, "ferro: --status runs no mode; " + line.mode_words[0] +
                                        " is one word too many");
  if (!line.report.empty() && (line.status || !line.release.empty()))
    return ExitWith(kUsageExitCode, "ferro: --report goes alone");
  if (!line.report.empty() && !line.mode_words.empty())
    return ExitWith(kUsageExitCode, "ferro: --report runs no mode; " + line.mode_words[0] +
                                        " is one word too many");
  if (!line.release.empty() && !line.mode_words.empty())
    return ExitWith(kUsageExitCode, "ferro: --release runs no mode; " + line.mode_words[0] +
                                        " is one word too many");
  return line;
}

std::string AllfixUsageText() {
  return "Usage: ferro ALLFIX MGR                 answer the robot's netmail requests\n"
         "       ferro ALLFIX ADD NODE AREA...    connect a node to areas\n"
         "       ferro ALLFIX DELETE NODE AREA... disconnect a node from areas\n"
         "       ferro ALLFIX NOTIFY NODE         send a node its list of areas\n";
}

std::string UsageText() {
  return std::string(
             "Usage: ferro [OPTIONS] [MODE]\n"
             "\n"
             "Run in the node's data directory (where TICBBS.DAT is).\n"
             "\n"
             "Modes:\n"
             "  (none, or any other word)  import the TIC files of the inbound directory\n"
             "  ALLFIX MGR                 answer the robot's netmail requests\n"
             "  ALLFIX ADD NODE AREA...    connect a node to areas\n"
             "  ALLFIX DELETE NODE AREA... disconnect a node from areas\n"
             "  ALLFIX NOTIFY NODE         send a node its list of areas\n"
             "  SEND [-Ffile] [-Aarea] [-Ddesc] [-Snode]...\n"
             "                             hatch a file into an area\n"
             "\n"
             "Options (before the mode):\n"
             "  --config FILE   the host settings file (default: $FERRO_CONFIG, else\n"
             "                  ") +
         kHostSettingsFileName +
         " in the current directory)\n"
         "  --no-wait       when another run is going here, exit at once with code 75\n"
         "                  instead of waiting for it\n"
         "  --release TIC   move a TIC held in HOLD, and its file, back to the inbound\n"
         "                  for the next run; \"all\" releases every TIC there\n"
         "  --bad           with --release: from the bad-files directory instead, where\n"
         "                  the virus scan puts an infected file and its TIC\n"
         "  --status        what waits here (held files and why, TICs waiting for their\n"
         "                  file, unfinished steps, busy flags, flow files) and what\n"
         "                  the last runs did; only reads, takes no lock\n"
         "  --json          with --status: one JSON object, for scripts\n"
         "  --report FILE   an HTML page of the last weeks of the run history (charts\n"
         "                  per day, area and downlink), what is held and why, and\n"
         "                  the slowest runs; only reads, takes no lock\n"
         "  -h, --help      this text\n"
         "  -V, --version   the version\n"
         "\n"
         "Data files: TICBBS.DAT, TICAREAS.DAT, TICPASS.DAT, TICLINK.DAT, TICCOMP.DAT\n"
         "in the current directory; WORK and HOLD are made there.\n"
         "\n"
         "Exit codes: 0 done; 1 a fatal condition (said on standard error); 64 a\n"
         "command line that does not read; 69 steps wait for the next run; 75 another\n"
         "run is going and --no-wait was given; other: a DOS I/O error number.\n";
}

std::string VersionText() {
  return std::string("ferro ") + kPackageVersion + " (" + kVersionText + ")\n";
}
