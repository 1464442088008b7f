// Reading and writing the data files from ferrocfg. A file that cannot be
// opened counts as missing; any other input/output failure is answered as
// a Failure with the DOS error and a text that names the file
// (DataFileFailure), which ends ferrocfg from its entry. A failed write leaves
// no temporary file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// "input/output error 101 (Disk Write Error) on TICAREAS.DAT": the
// editor's words for a failed operation on `file`, its DOS error kept.
Failure DataFileFailure(const Failure& failed, std::string_view file);

// Files with one record (TICBBS.DAT, TICCOMP.DAT).
//
// Reads the record into `record` (record.size() bytes): true when read,
// false with `record` untouched when the file cannot be opened. A file
// shorter than one record is a failure.
[[nodiscard]] Result<bool> LoadSingleRecord(std::string_view file, std::vector<uint8_t>& record);
// Creates the file anew and writes the one record.
[[nodiscard]] Status SaveSingleRecord(std::string_view file, const std::vector<uint8_t>& record);

// List files (TICAREAS.DAT, TICPASS.DAT, TICLINK.DAT).
//
// Every whole record in file order; empty when the file cannot be opened.
// Bytes after the last whole record are not a record and are left out.
[[nodiscard]] Result<std::vector<std::vector<uint8_t>>> LoadListRecords(std::string_view file,
                                                                        size_t size);
// Writes the record at zero-based position p (p = count appends), creating
// the file when it does not exist.
[[nodiscard]] Status SaveListRecord(std::string_view file, size_t p,
                                    const std::vector<uint8_t>& record);

// Removes the record at zero-based position p. The other records are
// copied, in order, into the temporary file, which then replaces the list
// file in one rename, so the list is never without its records; when no
// record is left, both files are deleted. A position beyond the last record
// (the Add New entry) changes nothing. A list file that cannot be opened is
// left alone. When it fails, the list file is as it was and the temporary
// file is gone.
[[nodiscard]] Status DeleteListRecord(std::string_view file, std::string_view temp, size_t size,
                                      size_t p);
