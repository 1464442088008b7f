// `ferro --status`: what waits on the node and what the last runs did.
// It only reads: no lock is taken, nothing is made, the log is not
// written. Gathering looks at the node; formatting is pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/run_history.h"

struct RunIo;
struct RunSetup;

// A file in HOLD or the bad-files directory. Times are CalendarSeconds.
struct HeldEntry {
  std::string place;  // "HOLD" or "BAD"
  std::string name;
  uint64_t size = 0;
  int64_t since = 0;
  std::string reason;  // "" when the history has none
};

// A TIC in the inbound whose file has not come.
struct WaitingTic {
  std::string tic;
  std::string file;
  std::string area;
  int64_t since = 0;
};

// A journal record a run left: what of its TIC is not done yet.
struct UnfinishedImport {
  std::string record;
  std::string tic;
  std::string file;
  std::string area;
  std::vector<std::string> steps;      // "move", "listing", ...
  std::vector<std::string> downlinks;  // the addresses not yet sent to
  std::string problem;                 // a record that does not read
};

struct BusyFlag {
  std::string path;
  int64_t since = 0;
  bool stale = false;
};

struct FlowFile {
  std::string path;
  std::vector<std::string> lines;
};

struct NodeStatus {
  int64_t now = 0;
  std::string address;  // the main AKA
  bool run_going = false;
  std::vector<HeldEntry> held;
  std::vector<WaitingTic> waiting;
  std::vector<UnfinishedImport> unfinished;
  std::vector<BusyFlag> busy_flags;
  std::vector<FlowFile> flow_files;
  std::optional<int64_t> dupe_entries;  // none: no dupe history kept
  std::vector<RunRow> last_runs;        // newest first
  std::vector<std::string> problems;    // what could not be looked at
};

// Looks at the node in the current directory with the run's settings.
// Reads TICBBS.DAT itself; a node without one is a failure.
[[nodiscard]] Result<NodeStatus> GatherNodeStatus(RunIo& io, const RunSetup& setup);

// Nothing held, waiting, unfinished or busy, and no flow file.
bool NothingWaits(const NodeStatus& status);

// The text for the console; one line when nothing waits.
std::string FormatStatusText(const NodeStatus& status);

// One JSON object, for scripts.
std::string FormatStatusJson(const NodeStatus& status);

// "ferro --status": gathers, prints, answers the exit code.
int RunStatus(RunIo& io, const RunSetup& setup, bool json);
