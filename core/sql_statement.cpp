#include "core/sql_statement.h"

#include <sqlite3.h>

#include "platform/dos_error.h"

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
