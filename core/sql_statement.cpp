#include "core/sql_statement.h"

#include <sqlite3.h>

#include "platform/database_file.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
  ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

void SqlStatement::Bind(int n, const std::string& text) {
  sqlite3_bind_text(stmt_, n, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

void SqlStatement::Bind(int n, int64_t value) { sqlite3_bind_int64(stmt_, n, value); }

std::string SqlStatement::ColumnText(int i) {
  const unsigned char* t = sqlite3_column_text(stmt_, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

int64_t SqlStatement::ColumnInt(int i) { return sqlite3_column_int64(stmt_, i); }

Status ExecuteSql(sqlite3* db, const std::string& name, const char* sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return Fail(dos::kAccessDenied, name + ": " + why);
}

SqlDatabase::~SqlDatabase() {
  if (db_) sqlite3_close(db_);
}

Status SqlDatabase::OpenNamed(const std::string& dos_name, const char* schema) {
  Result<sqlite3*> opened = dos::OpenDatabase(dos_name, schema);
  if (!opened) return opened.error();
  db_ = *opened;
  dos::HostPath host = dos::ResolveHostPath(dos_name);
  name_ = host.error != dos::kOk ? dos_name : host.path;
  sqlite3_busy_timeout(db_, 10000);
  return {};
}

Failure SqlDatabase::Failed(const std::string& what) const {
  return Fail(dos::kAccessDenied,
              name_ + ": " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "no database"));
}
