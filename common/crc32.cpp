#include "common/crc32.h"

#include <array>

#include "platform/file_system.h"

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t c = ~crc;
  for (size_t i = 0; i < n; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

Result<uint32_t> FileCrc32(std::string_view dos_name) {
  dos::DosFile f;
  TRY(f.Open(dos_name, dos::OpenMode::kRead));
  uint32_t crc = 0;
  uint8_t block[1024];
  for (;;) {
    Result<size_t> got = f.Read(block, sizeof block);
    if (!got) return got.error();
    if (*got == 0) break;
    crc = Crc32Update(crc, block, *got);
  }
  (void)f.Close();  // only read
  return crc;
}

std::string Crc32Text(uint32_t crc) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[size_t(i)] = kDigits[crc & 0xF];
    crc >>= 4;
  }
  return text;
}
