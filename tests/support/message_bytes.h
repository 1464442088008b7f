// Stored messages' bytes in tests: reading fields of them, and making one
// as another program would leave it.
#pragma once

#include <cstdint>
#include <string>

#include "common/little_endian.h"

// Little-endian 16 and 32-bit values at a byte offset.
inline uint16_t Word(const std::string& b, size_t at) {
  return le::GetU16(reinterpret_cast<const uint8_t*>(b.data()), at);
}
inline uint32_t DWord(const std::string& b, size_t at) {
  return le::GetU32(reinterpret_cast<const uint8_t*>(b.data()), at);
}

// The subject of a message: the 72-byte field at offset 72, up to its NUL.
inline std::string Subject(const std::string& message) {
  std::string s = message.substr(72, 72);
  return s.substr(0, s.find('\0'));
}

// A message from Alice at 100/7 to `to` at 250/5, subject "password", with
// that text (give it its zero byte, or leave it out to test the reading).
inline std::string ForeignMessage(const std::string& to, const std::string& text,
                                  uint16_t attributes = 0) {
  uint8_t h[190] = {};
  auto text_at = [&](size_t at, const std::string& t) {
    t.copy(reinterpret_cast<char*>(h + at), t.size());
  };
  text_at(0, "Alice");
  text_at(36, to);
  text_at(72, "password");
  le::PutU16(h, 166, 5);    // destination node
  le::PutU16(h, 168, 7);    // origin node
  le::PutU16(h, 172, 100);  // origin net
  le::PutU16(h, 174, 250);  // destination net
  le::PutU16(h, 186, attributes);
  return std::string(reinterpret_cast<const char*>(h), sizeof h) + text;
}
