// Reading fields of a stored message's bytes in tests.
#pragma once

#include <cstdint>
#include <string>

// Little-endian 16 and 32-bit values at a byte offset.
inline uint16_t Word(const std::string& b, size_t at) {
  return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
inline uint32_t DWord(const std::string& b, size_t at) {
  return uint32_t(Word(b, at)) | (uint32_t(Word(b, at + 2)) << 16);
}

// The subject of a message: the 72-byte field at offset 72, up to its NUL.
inline std::string Subject(const std::string& message) {
  std::string s = message.substr(72, 72);
  return s.substr(0, s.find('\0'));
}
