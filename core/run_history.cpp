#include "core/run_history.h"

#include <sqlite3.h>

#include "common/text.h"
#include "core/sql_statement.h"
#include "platform/database_file.h"
#include "platform/dos_error.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY, started INTEGER NOT NULL,"
    " ended INTEGER NOT NULL DEFAULT 0, mode TEXT NOT NULL, exit_code INTEGER NOT NULL DEFAULT -1);"
    "CREATE TABLE IF NOT EXISTS imports (run INTEGER NOT NULL, area TEXT NOT NULL,"
    " file TEXT NOT NULL, size INTEGER NOT NULL, sender TEXT NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS forwards (run INTEGER NOT NULL, area TEXT NOT NULL,"
    " file TEXT NOT NULL, downlink TEXT NOT NULL, outbound TEXT NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS held (name TEXT PRIMARY KEY, reason TEXT NOT NULL,"
    " since INTEGER NOT NULL, run INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS imports_run ON imports (run);"
    "CREATE INDEX IF NOT EXISTS forwards_run ON forwards (run);";

// Every run's rows go with it.
constexpr const char* kPrune =
    "DELETE FROM imports WHERE run IN (SELECT id FROM runs WHERE started <= ?1);"
    "DELETE FROM forwards WHERE run IN (SELECT id FROM runs WHERE started <= ?1);"
    "DELETE FROM runs WHERE started <= ?1;";

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no database"; }

}  // namespace

Status RunHistory::Open(const std::string& dos_name, int64_t now, int64_t days) {
  TRY(OpenNamed(dos_name, kSchema));
  {
    SqlStatement mode(db_, "PRAGMA journal_mode=WAL");
    if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW) return Failed("not a run history");
    if (mode.ColumnText(0) != "wal")
      return Fail(dos::kAccessDenied, name_ + ": cannot be put into WAL mode");
  }
  TRY(Execute("PRAGMA synchronous=NORMAL"));
  TRY(Execute(kSchema));
  SqlStatement probe(db_, "SELECT id, started, ended, mode, exit_code FROM runs LIMIT 0");
  if (!probe.ok()) return Failed("not a run history");
  // Executed statement by statement, each with the same bound time.
  const char* sql = kPrune;
  while (*sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, &rest) != SQLITE_OK)
      return Failed("cannot be pruned");
    if (stmt == nullptr) break;
    sqlite3_bind_int64(stmt, 1, now - days * 86400);
    int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Failed("cannot be pruned");
    sql = rest;
  }
  return {};
}

Status RunHistory::BeginRun(int64_t now, const std::string& mode) {
  SqlStatement add(db_, "INSERT INTO runs (started, mode) VALUES (?1, ?2)");
  if (!add.ok()) return Failed("cannot be written");
  add.Bind(1, now);
  add.Bind(2, mode);
  if (sqlite3_step(add.get()) != SQLITE_DONE) return Failed("cannot be written");
  run_id_ = sqlite3_last_insert_rowid(db_);
  return {};
}

Status RunHistory::EndRun(int64_t now, int exit_code) {
  // The run's end is recorded also when its last rows cannot be.
  Status flushed = Flush();
  SqlStatement end(db_, "UPDATE runs SET ended = ?1, exit_code = ?2 WHERE id = ?3");
  if (!end.ok()) return Failed("cannot be written");
  end.Bind(1, now);
  end.Bind(2, exit_code);
  end.Bind(3, run_id_);
  if (sqlite3_step(end.get()) != SQLITE_DONE) return Failed("cannot be written");
  return flushed;
}

namespace {
constexpr size_t kRowsPerWrite = 500;
}  // namespace

Status RunHistory::Imported(const HistoryImport& row, int64_t now) {
  imports_.emplace_back(row, now);
  return imports_.size() + forwards_.size() >= kRowsPerWrite ? Flush() : Status();
}

Status RunHistory::Forwarded(const HistoryForward& row, int64_t now) {
  forwards_.emplace_back(row, now);
  return imports_.size() + forwards_.size() >= kRowsPerWrite ? Flush() : Status();
}

Status RunHistory::Flush() {
  if (imports_.empty() && forwards_.empty()) return {};
  TRY(Execute("BEGIN IMMEDIATE"));
  SqlStatement import(db_,
                      "INSERT INTO imports (run, area, file, size, sender, time) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  SqlStatement forward(db_,
                       "INSERT INTO forwards (run, area, file, downlink, outbound, time) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  bool done = import.ok() && forward.ok();
  for (size_t i = 0; done && i < imports_.size(); ++i) {
    const auto& [row, now] = imports_[i];
    sqlite3_reset(import.get());
    import.Bind(1, run_id_);
    import.Bind(2, row.area);
    import.Bind(3, row.file);
    import.Bind(4, int64_t(row.size));
    import.Bind(5, row.sender);
    import.Bind(6, now);
    done = sqlite3_step(import.get()) == SQLITE_DONE;
  }
  for (size_t i = 0; done && i < forwards_.size(); ++i) {
    const auto& [row, now] = forwards_[i];
    sqlite3_reset(forward.get());
    forward.Bind(1, run_id_);
    forward.Bind(2, row.area);
    forward.Bind(3, row.file);
    forward.Bind(4, row.downlink);
    forward.Bind(5, row.outbound);
    forward.Bind(6, now);
    done = sqlite3_step(forward.get()) == SQLITE_DONE;
  }
  imports_.clear();
  forwards_.clear();
  if (!done) {
    Failure failure = Failed("cannot be written");
    (void)Execute("ROLLBACK");
    return failure;
  }
  return Execute("COMMIT");
}

Status RunHistory::Held(const std::string& name, const std::string& reason, int64_t now) {
  SqlStatement add(db_,
                   "INSERT INTO held (name, reason, since, run) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (name) DO UPDATE SET reason = excluded.reason, "
                   "since = excluded.since, run = excluded.run");
  if (!add.ok()) return Failed("cannot be written");
  add.Bind(1, UpperCase(name));
  add.Bind(2, reason);
  add.Bind(3, now);
  add.Bind(4, run_id_);
  if (sqlite3_step(add.get()) != SQLITE_DONE) return Failed("cannot be written");
  return {};
}

namespace {

// The database read only, closed on destruction; none when the file is missing.
struct ReadOnly {
  sqlite3* db = nullptr;
  ~ReadOnly() {
    if (db) sqlite3_close(db);
  }
};

Result<bool> OpenToRead(const std::string& dos_name, ReadOnly* handle) {
  Result<sqlite3*> opened = dos::OpenDatabaseForReading(dos_name);
  if (!opened) {
    if (opened.error().dos_error == dos::kFileNotFound) return false;
    return opened.error();
  }
  handle->db = *opened;
  sqlite3_busy_timeout(handle->db, 2000);
  return true;
}

Failure ReadFailure(const std::string& dos_name, sqlite3* db) {
  return Fail(dos::kAccessDenied, dos_name + ": cannot be read: " + ErrorOf(db));
}

constexpr const char* kRunColumns =
    "SELECT id, started, ended, mode, exit_code,"
    " (SELECT COUNT(*) FROM imports WHERE run = runs.id),"
    " (SELECT COUNT(*) FROM forwards WHERE run = runs.id),"
    " (SELECT COUNT(*) FROM held WHERE run = runs.id) FROM runs ";

RunRow RunOf(SqlStatement& s) {
  RunRow row;
  row.id = s.ColumnInt(0);
  row.started = s.ColumnInt(1);
  row.ended = s.ColumnInt(2);
  row.mode = s.ColumnText(3);
  row.exit_code = int(s.ColumnInt(4));
  row.imports = s.ColumnInt(5);
  row.forwards = s.ColumnInt(6);
  row.held = s.ColumnInt(7);
  return row;
}

}  // namespace

Result<HistorySnapshot> ReadRunHistory(const std::string& dos_name, size_t runs) {
  HistorySnapshot snapshot;
  ReadOnly handle;
  Result<bool> there = OpenToRead(dos_name, &handle);
  if (!there) return there.error();
  if (!*there) return snapshot;
  SqlStatement held(handle.db, "SELECT name, reason, since FROM held");
  if (!held.ok()) return ReadFailure(dos_name, handle.db);
  while (sqlite3_step(held.get()) == SQLITE_ROW)
    snapshot.held[held.ColumnText(0)] = {held.ColumnText(1), held.ColumnInt(2)};
  const std::string latest = std::string(kRunColumns) + "ORDER BY id DESC LIMIT ?1";
  SqlStatement last(handle.db, latest.c_str());
  if (!last.ok()) return ReadFailure(dos_name, handle.db);
  last.Bind(1, int64_t(runs));
  while (sqlite3_step(last.get()) == SQLITE_ROW) snapshot.last_runs.push_back(RunOf(last));
  return snapshot;
}

namespace {

// Runs `sql` with ?1 bound to `since` and ?2 to `limit`, calling `row` per row.
template <typename F>
Status EachRow(sqlite3* db, const std::string& dos_name, const std::string& sql, int64_t since,
               int64_t limit, F row) {
  SqlStatement query(db, sql.c_str());
  if (!query.ok()) return ReadFailure(dos_name, db);
  query.Bind(1, since);
  if (sqlite3_bind_parameter_count(query.get()) >= 2) query.Bind(2, limit);
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) row(query);
  if (rc != SQLITE_DONE) return ReadFailure(dos_name, db);
  return {};
}

}  // namespace

Result<HistoryReport> ReadHistoryReport(const std::string& dos_name, int64_t since,
                                        size_t slowest) {
  HistoryReport report;
  ReadOnly handle;
  Result<bool> there = OpenToRead(dos_name, &handle);
  if (!there) return there.error();
  if (!*there) return report;
  auto tally = [](std::vector<HistoryTally>* into) {
    return [into](SqlStatement& s) {
      into->push_back({s.ColumnText(0), s.ColumnInt(1), uint64_t(s.ColumnInt(2))});
    };
  };
  if (Status s = EachRow(
          handle.db, dos_name,
          "SELECT time / 86400, COUNT(*), SUM(size) FROM imports"
          " WHERE time >= ?1 GROUP BY 1 ORDER BY 1",
          since, 0,
          [&report](SqlStatement& q) {
            report.days.push_back({q.ColumnInt(0), q.ColumnInt(1), uint64_t(q.ColumnInt(2))});
          });
      !s)
    return s.error();
  if (Status s = EachRow(handle.db, dos_name,
                         "SELECT area, COUNT(*), SUM(size) FROM imports WHERE time >= ?1"
                         " GROUP BY area ORDER BY 3 DESC, 2 DESC, 1",
                         since, 0, tally(&report.areas));
      !s)
    return s.error();
  // A forward's bytes are those of the import it sent on, found in its run.
  if (Status s = EachRow(handle.db, dos_name,
                         "SELECT downlink, COUNT(*), COALESCE(SUM((SELECT i.size FROM imports i"
                         " WHERE i.run = f.run AND i.area = f.area AND i.file = f.file"
                         " LIMIT 1)), 0) FROM forwards f WHERE f.time >= ?1"
                         " GROUP BY downlink ORDER BY 2 DESC, 3 DESC, 1",
                         since, 0, tally(&report.downlinks));
      !s)
    return s.error();
  if (Status s =
          EachRow(handle.db, dos_name,
                  std::string(kRunColumns) + "WHERE ended > 0 AND started >= ?1"
                                             " ORDER BY ended - started DESC, id DESC LIMIT ?2",
                  since, int64_t(slowest),
                  [&report](SqlStatement& q) { report.slowest.push_back(RunOf(q)); });
      !s)
    return s.error();
  if (Status s = EachRow(handle.db, dos_name, "SELECT COUNT(*) FROM runs WHERE started >= ?1",
                         since, 0, [&report](SqlStatement& q) { report.runs = q.ColumnInt(0); });
      !s)
    return s.error();
  return report;
}

Result<int64_t> CountDupeHistory(const std::string& dos_name) {
  ReadOnly handle;
  Result<bool> there = OpenToRead(dos_name, &handle);
  if (!there) return there.error();
  if (!*there) return int64_t(0);
  SqlStatement count(handle.db, "SELECT COUNT(*) FROM imports");
  if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW)
    return ReadFailure(dos_name, handle.db);
  return count.ColumnInt(0);
}
