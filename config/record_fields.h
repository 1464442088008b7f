// Each record of the data files is described once, by a DescribeFields
// function beside its layout: it hands a visitor every field with its name,
// its byte offset and its size, in record order. Decoding and encoding (the
// two visitors below) and the text form of the data files walk that same
// description, so an offset or a name is written in one place only.
//
// A visitor has these members (the record is const for visitors that only
// read it):
//   Text(name, offset, capacity, std::string&, Secret)   string[capacity]
//   Number(name, offset, T&)   16-bit number, signed or not, or an enum of one
//   Flag(name, offset, bool&)
//   Address(name, offset, FidoAddress&)
//   Addresses(name, offset, std::array<FidoAddress, N>&)   N slots of 8 bytes
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/fido_address.h"
#include "config/record_bytes.h"

// Whether a text is a password, left out of exports unless asked for.
enum class Secret { kNo, kYes };

// R is T or const T.
template <class R, class T>
concept RecordType = std::same_as<std::remove_const_t<R>, T>;

namespace record {

// The stored 16 bits of a number field, whatever its C++ type.
template <class T>
uint16_t StoredBits(T v) {
  if constexpr (std::is_enum_v<T>)
    return uint16_t(static_cast<std::underlying_type_t<T>>(v));
  else
    return uint16_t(v);
}
template <class T>
T FromStoredBits(uint16_t bits) {
  if constexpr (std::is_enum_v<T>)
    return T(std::underlying_type_t<T>(bits));
  else
    return T(bits);
}

// Fills a record's fields from its bytes.
struct FieldDecoder {
  const uint8_t* b;
  void Text(std::string_view, size_t off, size_t k, std::string& s, Secret) {
    s = GetPString(b, off, k);
  }
  template <class T>
  void Number(std::string_view, size_t off, T& v) {
    v = FromStoredBits<T>(GetU16(b, off));
  }
  void Flag(std::string_view, size_t off, bool& v) { v = GetFlag(b, off); }
  void Address(std::string_view, size_t off, FidoAddress& a) { a = GetAddress(b, off); }
  template <size_t N>
  void Addresses(std::string_view, size_t off, std::array<FidoAddress, N>& list) {
    for (size_t i = 0; i < N; ++i) list[i] = GetAddress(b, off + 8 * i);
  }
};

// Writes a record's fields over its bytes; bytes no field owns, and fields
// that already read as their value, keep what they held.
struct FieldEncoder {
  uint8_t* b;
  void Text(std::string_view, size_t off, size_t k, const std::string& s, Secret) {
    PutPString(b, off, k, s);
  }
  template <class T>
  void Number(std::string_view, size_t off, const T& v) {
    PutU16(b, off, StoredBits(v));
  }
  void Flag(std::string_view, size_t off, const bool& v) { PutFlag(b, off, v); }
  void Address(std::string_view, size_t off, const FidoAddress& a) { PutAddress(b, off, a); }
  template <size_t N>
  void Addresses(std::string_view, size_t off, const std::array<FidoAddress, N>& list) {
    for (size_t i = 0; i < N; ++i) PutAddress(b, off + 8 * i, list[i]);
  }
};

// A record decoded from up to one record's bytes (missing bytes read as
// zero), and encoded back over the bytes it was read from.
template <class Rec>
Rec DecodeRecord(const uint8_t* bytes, size_t n) {
  Rec r;
  std::copy_n(bytes, n < r.raw.size() ? n : r.raw.size(), r.raw.begin());
  FieldDecoder v{r.raw.data()};
  DescribeFields(r, v);
  return r;
}
template <class Rec>
auto EncodeRecord(const Rec& r) {
  auto out = r.raw;
  FieldEncoder v{out.data()};
  DescribeFields(r, v);
  return out;
}

}  // namespace record
