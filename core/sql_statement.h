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
