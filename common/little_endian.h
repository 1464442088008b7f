// Little-endian integers at byte offsets of a buffer, as every binary file
// of the system keeps them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace le {

inline uint16_t GetU16(const uint8_t* b, size_t off) {
  return uint16_t(b[off] | (b[off + 1] << 8));
}
inline uint32_t GetU32(const uint8_t* b, size_t off) {
  return uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) |
         (uint32_t(b[off + 3]) << 24);
}
inline void PutU16(uint8_t* b, size_t off, uint16_t v) {
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
}

}  // namespace le
