// `ferrocfg export` and `ferrocfg import`: the data files of a directory
// as one TOML document (config/data_text.h) and back. Both answer the
// program's exit code: 0 done, 1 a mistake in the document or a file that
// cannot be read, a DOS error number when a data file cannot be written.
#pragma once

#include <string>

#include "config/data_text.h"

// The document on standard output; notes on standard error.
int ExportDataFiles(const std::string& directory, Passwords passwords);
// Checks the whole document first: every mistake is listed with its line
// and no data file is changed. Then each part replaces its file (written
// under a temporary name and renamed onto it) while the run lock is held.
int ImportDataFiles(const std::string& document, const std::string& directory);
