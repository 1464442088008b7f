// What the request robot keeps between runs: the area requests it sent on
// to an uplink and that no file has answered yet, and the downlinks that
// asked to be sent nothing for a while. Kept in the dupe history's
// database file (DUPES.DB), in tables of their own, so the binary data
// files keep their layout. Times are CalendarSeconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/sql_statement.h"
#include "platform/result.h"

struct sqlite3;

class RobotStore : public SqlDatabase {
 public:
  // Opens (or creates) the database and its tables. A file that is not a
  // database, or cannot be written, is a failure; it is never reset.
  [[nodiscard]] Status Open(const std::string& dos_name);

  // Whether a request for the area (upper case) waits at any uplink.
  [[nodiscard]] Result<bool> IsPending(const std::string& area);
  [[nodiscard]] Status AddPending(const std::string& area, const std::string& uplink, int64_t now);
  // The first file of the area came: its request is answered.
  [[nodiscard]] Status ClearPending(const std::string& area);

  // Paused nodes, as FormatAddress writes them.
  [[nodiscard]] Result<std::vector<std::string>> PausedNodes();
  [[nodiscard]] Status SetPaused(const std::string& node, bool paused, int64_t now);

 private:
};
