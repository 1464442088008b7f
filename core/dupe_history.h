// The history of imported files, for the dupe check: which area took which
// file name with which CRC, and when. Kept in DUPES.DB (SQLite, WAL mode)
// in the data directory; each import is one transaction, so a run killed
// anywhere leaves the history as it was before or after that import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/sql_statement.h"
#include "platform/result.h"

struct sqlite3;

constexpr const char* kDupeHistoryFileName = "DUPES.DB";

// What makes two TICs the same file. Times are CalendarSeconds.
struct DupeKey {
  std::string area;  // upper case
  std::string file;  // the name as it arrived, upper case
  uint32_t crc = 0;  // of the file as it arrived
};

class DupeHistory : public SqlDatabase {
 public:
  // Opens (or creates) the history and checks it whole. Entries older than
  // `days` days before `now` count as forgotten and are pruned. A
  // directory in its place, a file that cannot be read or written, or one
  // that is not a sound history is a failure: it is never reset.
  [[nodiscard]] Status Open(const std::string& dos_name, int64_t now, int64_t days);

  // When the key was imported within the window, that time; else nothing.
  [[nodiscard]] Result<std::optional<int64_t>> ImportedAt(const DupeKey& key, int64_t now);

  // Records an import at `now`, pruning what the window has forgotten, in
  // one transaction.
  [[nodiscard]] Status Record(const DupeKey& key, int64_t now);

 private:
  int64_t window_seconds_ = 0;
};
