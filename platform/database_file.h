// SQLite databases by DOS name. The name is resolved like every other, and
// SQLite's own file I/O (its unix VFS) goes through the system-call table
// of syscalls.h, so the fault tests reach it too.
#pragma once

#include <string_view>

#include "platform/result.h"

struct sqlite3;

namespace dos {

// Opens the database of that name for reading and writing. When there is
// none, one holding `schema` (SQL statements) is made under a temporary
// name and put in place whole, so that no run killed on the way leaves an
// empty file of that name; an empty file there is therefore a database
// lost (truncated, emptied by a repair of the file system), and a failure.
// A directory in its place, a file that cannot be opened or cannot be
// written is a failure with a DOS number (5, 150, ...) and a text naming
// the file; nothing is created then. Corrupt contents are not looked at
// here: SQLite finds them on the first statement. The caller closes the
// handle with sqlite3_close.
[[nodiscard]] Result<sqlite3*> OpenDatabase(std::string_view dos_name, const char* schema);

// Opens an existing database only to read it: nothing is created, and a
// missing file is a failure with code 2 (file not found).
[[nodiscard]] Result<sqlite3*> OpenDatabaseForReading(std::string_view dos_name);

}  // namespace dos
