// SQLite databases by DOS name. The name is resolved like every other, and
// SQLite's own file I/O (its unix VFS) goes through the system-call table
// of syscalls.h, so the fault tests reach it too.
#pragma once

#include <string_view>

#include "platform/result.h"

struct sqlite3;

namespace dos {

// Opens the database of that name for reading and writing, creating an
// empty one when there is none. A directory in its place, a file that
// cannot be opened or cannot be written is a failure with a DOS number
// (5, 150, ...) and a text naming the file; nothing is created then.
// Corrupt contents are not looked at here: SQLite finds them on the first
// statement. The caller closes the handle with sqlite3_close.
[[nodiscard]] Result<sqlite3*> OpenDatabase(std::string_view dos_name);

// Opens an existing database only to read it: nothing is created, and a
// missing file is a failure with code 2 (file not found).
[[nodiscard]] Result<sqlite3*> OpenDatabaseForReading(std::string_view dos_name);

}  // namespace dos
