#include "config/system_config.h"

SystemConfig DecodeSystemConfig(const uint8_t* bytes, size_t n) {
  return record::DecodeRecord<SystemConfig>(bytes, n);
}

std::array<uint8_t, kSystemConfigSize> EncodeSystemConfig(const SystemConfig& c) {
  return record::EncodeRecord(c);
}
