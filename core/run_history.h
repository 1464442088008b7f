// What the runs did, for `ferro --status` and the sysop: one row per run,
// per import and per forward, and why each held file was set aside. Kept in
// HISTORY.DB (SQLite, WAL mode) beside the dupe history when [history] days
// is set. A forward or import row is written only after the journal mark of
// its step, so a killed run never leaves a row for a step that did not
// happen; it may leave one out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/sql_statement.h"
#include "platform/result.h"

struct sqlite3;

constexpr const char* kRunHistoryFileName = "HISTORY.DB";

struct HistoryImport {
  std::string area;
  std::string file;
  uint64_t size = 0;
  std::string sender;  // the TIC's From
};

struct HistoryForward {
  std::string area;
  std::string file;
  std::string downlink;  // "2:280/2"
  std::string outbound;  // the flow file, or the netmail directory
};

// Why a file is in HOLD or the bad-files directory, and since when.
struct HeldReason {
  std::string reason;
  int64_t since = 0;  // CalendarSeconds
};

struct RunRow {
  int64_t id = 0;
  int64_t started = 0;
  int64_t ended = 0;  // 0 while going, or for a run that was killed
  std::string mode;
  int exit_code = -1;  // -1: no end was recorded
  int64_t imports = 0;
  int64_t forwards = 0;
  int64_t held = 0;
};

// What --status reads of the history; all of it, from one read.
struct HistorySnapshot {
  std::map<std::string, HeldReason> held;  // by upper-case file name
  std::vector<RunRow> last_runs;           // newest first
};

class RunHistory : public SqlDatabase {
 public:
  // Opens (or creates) the history and prunes what is older than `days`
  // days before `now`. A file that is not a sound history is a failure.
  [[nodiscard]] Status Open(const std::string& dos_name, int64_t now, int64_t days);

  // Starts this run's row; the rows after it belong to it.
  [[nodiscard]] Status BeginRun(int64_t now, const std::string& mode);
  [[nodiscard]] Status EndRun(int64_t now, int exit_code);
  // Rows are gathered and written together, in one transaction, every few
  // hundred and at the end of the run: a row per transaction would cost
  // the hub a fifth of its time. A kill loses the gathered rows, never
  // adds one.
  [[nodiscard]] Status Imported(const HistoryImport& row, int64_t now);
  [[nodiscard]] Status Forwarded(const HistoryForward& row, int64_t now);
  [[nodiscard]] Status Flush();
  // `name` set aside (HOLD or bad files) because of `reason`.
  [[nodiscard]] Status Held(const std::string& name, const std::string& reason, int64_t now);

 private:
  int64_t run_id_ = 0;
  std::vector<std::pair<HistoryImport, int64_t>> imports_;
  std::vector<std::pair<HistoryForward, int64_t>> forwards_;
};

// Reads the history without writing it; a missing file is an empty one.
[[nodiscard]] Result<HistorySnapshot> ReadRunHistory(const std::string& dos_name, size_t runs);

// What the report draws: files and bytes per day, per area and per
// downlink since a time, and the slowest runs.
struct HistoryTally {
  std::string key;  // the area or the downlink
  int64_t files = 0;
  uint64_t bytes = 0;
};

struct HistoryDay {
  int64_t day = 0;  // CalendarSeconds / 86400
  int64_t files = 0;
  uint64_t bytes = 0;
};

struct HistoryReport {
  std::vector<HistoryDay> days;         // days with imports, oldest first
  std::vector<HistoryTally> areas;      // most bytes first
  std::vector<HistoryTally> downlinks;  // most files first
  std::vector<RunRow> slowest;          // the longest runs that ended, longest first
  int64_t runs = 0;                     // runs started since
};

// Reads the history from `since` (CalendarSeconds) on, without writing it;
// a missing file is an empty history.
[[nodiscard]] Result<HistoryReport> ReadHistoryReport(const std::string& dos_name, int64_t since,
                                                      size_t slowest);

// The number of entries of the dupe history, read without writing; a
// missing file has none.
[[nodiscard]] Result<int64_t> CountDupeHistory(const std::string& dos_name);
