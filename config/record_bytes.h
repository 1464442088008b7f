// Field helpers for fixed-size records: little-endian integers, Pascal
// strings (string[k]: a length byte, up to k characters, then bytes that no
// field owns), flag bytes and 8-byte addresses, at byte offsets of a buffer.
//
// Writers leave every byte they do not own as it was, so a record decoded
// from a file and encoded again keeps its reserved bytes and the unused tail
// of each string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "common/little_endian.h"

namespace record {

using le::GetU16;
using le::GetU32;
using le::PutU16;
using le::PutU32;
inline int16_t GetI16(const uint8_t* b, size_t off) { return int16_t(GetU16(b, off)); }
inline int32_t GetI32(const uint8_t* b, size_t off) { return int32_t(GetU32(b, off)); }

// A string[k] at `off`. A length byte above k reads as k characters.
inline std::string GetPString(const uint8_t* b, size_t off, size_t k) {
  size_t n = b[off];
  if (n > k) n = k;
  return std::string(reinterpret_cast<const char*>(b + off + 1), n);
}
// Writes the length byte and the characters (cut to k); the rest of the
// field keeps what it held. A field that already reads as the text is left
// exactly as it is.
inline void PutPString(uint8_t* b, size_t off, size_t k, std::string_view text) {
  size_t n = text.size() < k ? text.size() : k;
  if (GetPString(b, off, k) == text.substr(0, n)) return;
  b[off] = uint8_t(n);
  std::memcpy(b + off + 1, text.data(), n);
}

inline bool GetFlag(const uint8_t* b, size_t off) { return b[off] != 0; }
// A flag byte that already reads as the value keeps its byte.
inline void PutFlag(uint8_t* b, size_t off, bool v) {
  if ((b[off] != 0) != v) b[off] = v ? 1 : 0;
}

inline FidoAddress GetAddress(const uint8_t* b, size_t off) {
  return FidoAddress{GetU16(b, off), GetU16(b, off + 2), GetU16(b, off + 4), GetU16(b, off + 6)};
}
inline void PutAddress(uint8_t* b, size_t off, const FidoAddress& a) {
  PutU16(b, off, a.zone);
  PutU16(b, off + 2, a.net);
  PutU16(b, off + 4, a.node);
  PutU16(b, off + 6, a.point);
}

// A NUL-terminated text at `off`, read up to its NUL or `max` bytes.
inline std::string GetCString(const uint8_t* b, size_t off, size_t max) {
  size_t n = 0;
  while (n < max && b[off + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(b + off), n);
}
// Writes the text and its NUL, cut so that both fit in `max` bytes.
inline void PutCString(uint8_t* b, size_t off, size_t max, std::string_view text) {
  if (max == 0) return;
  size_t n = text.size() < max - 1 ? text.size() : max - 1;
  std::memcpy(b + off, text.data(), n);
  b[off + n] = 0;
}

}  // namespace record
