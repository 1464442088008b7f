// SQLite as the run's databases use it (the dupe history, the robot's
// store, the run history): a prepared statement that is finalized with its
// scope, and SQL run once with a failure that names the database.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

struct sqlite3;
struct sqlite3_stmt;

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() { return stmt_; }
  void Bind(int n, const std::string& text);
  void Bind(int n, int64_t value);
  std::string ColumnText(int i);
  int64_t ColumnInt(int i);

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// Runs the statements of `sql`; a failure says which database (`name`) and
// SQLite's reason, as access denied.
[[nodiscard]] Status ExecuteSql(sqlite3* db, const std::string& name, const char* sql);

// What the run's databases share: the handle, closed with the object, and
// the host name their failures give.
class SqlDatabase {
 public:
  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  bool IsOpen() const { return db_ != nullptr; }

 protected:
  // Opens (or makes, holding `schema`) the database of that DOS name, named
  // as the host spells it; another run's connection waits for ours.
  [[nodiscard]] Status OpenNamed(const std::string& dos_name, const char* schema);
  [[nodiscard]] Status Execute(const char* sql) const { return ExecuteSql(db_, name_, sql); }
  // "NAME: what: SQLite's reason", as access denied.
  Failure Failed(const std::string& what) const;

  sqlite3* db_ = nullptr;
  std::string name_;
};
