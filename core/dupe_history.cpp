#include "core/dupe_history.h"

#include <sqlite3.h>

#include "core/sql_statement.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS imports ("
    " area TEXT NOT NULL, file TEXT NOT NULL, crc INTEGER NOT NULL,"
    " imported INTEGER NOT NULL, PRIMARY KEY (area, file, crc))";

}  // namespace

Status DupeHistory::Open(const std::string& dos_name, int64_t now, int64_t days) {
  TRY(OpenNamed(dos_name, kSchema));
  window_seconds_ = days * 86400;
  {
    SqlStatement check(db_, "PRAGMA quick_check");
    if (!check.ok()) return Failed("not a dupe history");
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return Failed("not a dupe history");
    // "ok", or one row per fault found: the first few say enough.
    std::string verdict;
    for (int rows = 0; rc == SQLITE_ROW && rows < 3; ++rows, rc = sqlite3_step(check.get())) {
      const unsigned char* text = sqlite3_column_text(check.get(), 0);
      if (!verdict.empty()) verdict += "; ";
      verdict += text ? reinterpret_cast<const char*>(text) : "?";
    }
    for (char& c : verdict)
      if (c == '\n' || c == '\r') c = ' ';  // one line on the console
    if (verdict != "ok") return Fail(dos::kAccessDenied, name_ + ": damaged: " + verdict);
  }
  {
    SqlStatement mode(db_, "PRAGMA journal_mode=WAL");
    if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW)
      return Failed("cannot be put into WAL mode");
    const unsigned char* got = sqlite3_column_text(mode.get(), 0);
    if (got == nullptr || std::string(reinterpret_cast<const char*>(got)) != "wal")
      return Fail(dos::kAccessDenied, name_ + ": cannot be put into WAL mode");
  }
  TRY(Execute("PRAGMA synchronous=NORMAL"));
  TRY(Execute(kSchema));
  // A history that has the table under another layout is not ours.
  SqlStatement probe(db_, "SELECT area, file, crc, imported FROM imports LIMIT 0");
  if (!probe.ok()) return Failed("not a dupe history");
  SqlStatement prune(db_, "DELETE FROM imports WHERE imported <= ?1");
  if (!prune.ok()) return Failed("cannot be pruned");
  sqlite3_bind_int64(prune.get(), 1, now - window_seconds_);
  if (sqlite3_step(prune.get()) != SQLITE_DONE) return Failed("cannot be pruned");
  return {};
}

Result<std::optional<int64_t>> DupeHistory::ImportedAt(const DupeKey& key, int64_t now) {
  SqlStatement find(db_,
                    "SELECT imported FROM imports WHERE area = ?1 AND file = ?2 AND crc = ?3 "
                    "AND imported > ?4");
  if (!find.ok()) return Failed("cannot be read");
  sqlite3_bind_text(find.get(), 1, key.area.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(find.get(), 2, key.file.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(find.get(), 3, int64_t(key.crc));
  sqlite3_bind_int64(find.get(), 4, now - window_seconds_);
  int rc = sqlite3_step(find.get());
  if (rc == SQLITE_ROW) return std::optional<int64_t>(sqlite3_column_int64(find.get(), 0));
  if (rc == SQLITE_DONE) return std::optional<int64_t>();
  return Failed("cannot be read");
}

Status DupeHistory::Record(const DupeKey& key, int64_t now) {
  TRY(Execute("BEGIN IMMEDIATE"));
  SqlStatement add(db_,
                   "INSERT INTO imports (area, file, crc, imported) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (area, file, crc) DO UPDATE SET imported = excluded.imported");
  SqlStatement prune(db_, "DELETE FROM imports WHERE imported <= ?1");
  bool done = add.ok() && prune.ok();
  if (done) {
    sqlite3_bind_text(add.get(), 1, key.area.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(add.get(), 2, key.file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(add.get(), 3, int64_t(key.crc));
    sqlite3_bind_int64(add.get(), 4, now);
    sqlite3_bind_int64(prune.get(), 1, now - window_seconds_);
    done = sqlite3_step(add.get()) == SQLITE_DONE && sqlite3_step(prune.get()) == SQLITE_DONE;
  }
  if (!done) {
    Failure failure = Failed("cannot be written");
    (void)Execute("ROLLBACK");
    return failure;
  }
  return Execute("COMMIT");
}
