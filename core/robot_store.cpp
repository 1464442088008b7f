#include "core/robot_store.h"

#include <sqlite3.h>

#include "core/sql_statement.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS robot_requests ("
    " area TEXT NOT NULL, uplink TEXT NOT NULL, requested INTEGER NOT NULL,"
    " PRIMARY KEY (area, uplink));"
    "CREATE TABLE IF NOT EXISTS robot_pauses ("
    " node TEXT NOT NULL PRIMARY KEY, paused INTEGER NOT NULL)";

}  // namespace

Status RobotStore::Open(const std::string& dos_name) {
  TRY(OpenNamed(dos_name, kSchema));
  // The dupe history shares the file and puts it in WAL mode too.
  TRY(Execute("PRAGMA journal_mode=WAL"));
  TRY(Execute(kSchema));
  SqlStatement probe(db_, "SELECT area, uplink, requested FROM robot_requests LIMIT 0");
  SqlStatement probe_pauses(db_, "SELECT node, paused FROM robot_pauses LIMIT 0");
  if (!probe.ok() || !probe_pauses.ok()) return Failed("not the robot's tables");
  return {};
}

Result<bool> RobotStore::IsPending(const std::string& area) {
  SqlStatement find(db_, "SELECT 1 FROM robot_requests WHERE area = ?1");
  if (!find.ok()) return Failed("cannot be read");
  find.Bind(1, area);
  int rc = sqlite3_step(find.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Failed("cannot be read");
}

Status RobotStore::AddPending(const std::string& area, const std::string& uplink, int64_t now) {
  SqlStatement add(db_,
                   "INSERT INTO robot_requests (area, uplink, requested) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (area, uplink) DO NOTHING");
  if (!add.ok()) return Failed("cannot be written");
  add.Bind(1, area);
  add.Bind(2, uplink);
  add.Bind(3, now);
  if (sqlite3_step(add.get()) != SQLITE_DONE) return Failed("cannot be written");
  return {};
}

Status RobotStore::ClearPending(const std::string& area) {
  SqlStatement clear(db_, "DELETE FROM robot_requests WHERE area = ?1");
  if (!clear.ok()) return Failed("cannot be written");
  clear.Bind(1, area);
  if (sqlite3_step(clear.get()) != SQLITE_DONE) return Failed("cannot be written");
  return {};
}

Result<std::vector<std::string>> RobotStore::PausedNodes() {
  SqlStatement all(db_, "SELECT node FROM robot_pauses ORDER BY node");
  if (!all.ok()) return Failed("cannot be read");
  std::vector<std::string> nodes;
  int rc = sqlite3_step(all.get());
  for (; rc == SQLITE_ROW; rc = sqlite3_step(all.get())) {
    const unsigned char* text = sqlite3_column_text(all.get(), 0);
    if (text) nodes.emplace_back(reinterpret_cast<const char*>(text));
  }
  if (rc != SQLITE_DONE) return Failed("cannot be read");
  return nodes;
}

Status RobotStore::SetPaused(const std::string& node, bool paused, int64_t now) {
  SqlStatement change(db_, paused ? "INSERT INTO robot_pauses (node, paused) VALUES (?1, ?2) "
                                    "ON CONFLICT (node) DO NOTHING"
                                  : "DELETE FROM robot_pauses WHERE node = ?1");
  if (!change.ok()) return Failed("cannot be written");
  change.Bind(1, node);
  if (paused) change.Bind(2, now);
  if (sqlite3_step(change.get()) != SQLITE_DONE) return Failed("cannot be written");
  return {};
}
