// `ferro --report FILE`: one HTML page a sysop opens from disk, with the
// last weeks of the run history drawn as charts (inline SVG, no script, no
// font or picture from elsewhere), what is held and why, and the slowest
// runs. Only reads the node, as --status does; formatting is pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_history.h"
#include "processor/node_status.h"

struct RunIo;
struct RunSetup;

// How far back the report looks.
constexpr int64_t kReportDays = 28;

struct NodeReport {
  int64_t now = 0;   // CalendarSeconds
  std::string node;  // the node's address, for the title
  bool history_kept = false;
  HistoryReport history;
  std::vector<HeldEntry> held;
  std::vector<std::string> problems;
};

// Looks at the node in the current directory with the run's settings.
[[nodiscard]] Result<NodeReport> GatherNodeReport(RunIo& io, const RunSetup& setup);

// The whole page.
std::string FormatReportHtml(const NodeReport& report);

// "ferro --report FILE": gathers, writes FILE, answers the exit code.
int RunReport(RunIo& io, const RunSetup& setup, const std::string& host_file);
