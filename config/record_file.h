// Whole-record access to the list files, by record number from 1. A
// failure carries the DOS error of what failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// Reads record n (from 1) of `size` bytes into *out. A record that ends
// early is filled with zero bytes and answers 100 (Disk Read Error); one
// wholly beyond the end answers 100 and leaves *out empty. The record comes
// through *out, not in a Result, since a cut-off one is kept beside its
// failure, as a DOS read of a short record leaves its buffer.
Status ReadRecordAt(std::string_view file, size_t size, uint32_t n, std::vector<uint8_t>* out);

// Every whole record of the file, and the bytes of a last partial record
// (zero-filled) when the file's size is not a multiple of `size`.
Status ReadAllRecords(std::string_view file, size_t size, std::vector<std::vector<uint8_t>>* out,
                      bool* partial_tail = nullptr);

// Replaces the file by the given records in one step (written under a
// temporary name, then renamed onto it).
Status ReplaceFileRecords(std::string_view file, const std::vector<std::vector<uint8_t>>& records);

// Number of whole records; a directory of that name is 5.
Result<uint64_t> RecordCountOf(std::string_view file, size_t size);
