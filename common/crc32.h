// The CRC-32 of ISO 3309 / ITU-T V.42, the one ZIP archives carry:
// reflected, polynomial 0xEDB88320, register starting at all ones, result
// complemented. "abc" gives 352441C2, no bytes 00000000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

// Continues a CRC over more bytes; start with 0 (the CRC of no bytes).
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t n);

// The CRC-32 of the whole file, read in blocks of 1024 bytes; the failure
// of the open or of a read that failed.
Result<uint32_t> FileCrc32(std::string_view dos_name);

// Eight upper-case hexadecimal digits, most significant first.
std::string Crc32Text(uint32_t crc);
