#include "config/list_records.h"

#include <algorithm>

#include "config/record_bytes.h"

using namespace record;

namespace {

template <size_t N>
void Fill(std::array<uint8_t, N>& raw, const uint8_t* bytes, size_t n) {
  std::copy_n(bytes, std::min(n, N), raw.begin());
}

}  // namespace

AreaRecord DecodeAreaRecord(const uint8_t* bytes, size_t n) {
  AreaRecord r;
  Fill(r.raw, bytes, n);
  const uint8_t* b = r.raw.data();
  r.AreaName = GetPString(b, 0, 30);
  r.BbsAreaNumber = GetI16(b, 31);
  for (size_t i = 0; i < kDownlinkSlots; ++i) r.Downlinks[i] = GetAddress(b, 33 + 8 * i);
  r.UseAka = GetAddress(b, 273);
  r.FromAka = GetAddress(b, 281);
  r.Overwrite = GetFlag(b, 289);
  r.AllowList = GetFlag(b, 290);
  r.Convert = GetFlag(b, 291);
  return r;
}

std::array<uint8_t, kAreaRecordSize> EncodeAreaRecord(const AreaRecord& r) {
  auto out = r.raw;
  uint8_t* b = out.data();
  PutPString(b, 0, 30, r.AreaName);
  PutI16(b, 31, r.BbsAreaNumber);
  for (size_t i = 0; i < kDownlinkSlots; ++i) PutAddress(b, 33 + 8 * i, r.Downlinks[i]);
  PutAddress(b, 273, r.UseAka);
  PutAddress(b, 281, r.FromAka);
  PutFlag(b, 289, r.Overwrite);
  PutFlag(b, 290, r.AllowList);
  PutFlag(b, 291, r.Convert);
  return out;
}

NodeRecord DecodeNodeRecord(const uint8_t* bytes, size_t n) {
  NodeRecord r;
  Fill(r.raw, bytes, n);
  const uint8_t* b = r.raw.data();
  r.Address = GetAddress(b, 0);
  r.Password = GetPString(b, 8, 20);
  r.UseLocalFlag = GetFlag(b, 29);
  r.UseKillFlag = GetFlag(b, 30);
  r.RoutingType = GetU16(b, 31);
  r.KillFileType = GetU16(b, 33);
  return r;
}

std::array<uint8_t, kNodeRecordSize> EncodeNodeRecord(const NodeRecord& r) {
  auto out = r.raw;
  uint8_t* b = out.data();
  PutAddress(b, 0, r.Address);
  PutPString(b, 8, 20, r.Password);
  PutFlag(b, 29, r.UseLocalFlag);
  PutFlag(b, 30, r.UseKillFlag);
  PutU16(b, 31, r.RoutingType);
  PutU16(b, 33, r.KillFileType);
  return out;
}

UplinkRecord DecodeUplinkRecord(const uint8_t* bytes, size_t n) {
  UplinkRecord r;
  Fill(r.raw, bytes, n);
  const uint8_t* b = r.raw.data();
  r.Address = GetAddress(b, 0);
  r.Password = GetPString(b, 8, 30);
  r.AreaListFile = GetPString(b, 39, 60);
  return r;
}

std::array<uint8_t, kUplinkRecordSize> EncodeUplinkRecord(const UplinkRecord& r) {
  auto out = r.raw;
  uint8_t* b = out.data();
  PutAddress(b, 0, r.Address);
  PutPString(b, 8, 30, r.Password);
  PutPString(b, 39, 60, r.AreaListFile);
  return out;
}

ArchiverCommands DecodeArchiverCommands(const uint8_t* bytes, size_t n) {
  ArchiverCommands r;
  Fill(r.raw, bytes, n);
  for (size_t i = 0; i < kArchiverLineCount; ++i) r.lines[i] = GetPString(r.raw.data(), 41 * i, 40);
  return r;
}

std::array<uint8_t, kArchiverCommandsSize> EncodeArchiverCommands(const ArchiverCommands& r) {
  auto out = r.raw;
  for (size_t i = 0; i < kArchiverLineCount; ++i) PutPString(out.data(), 41 * i, 40, r.lines[i]);
  return out;
}

ArchiverCommands DefaultArchiverCommands() {
  ArchiverCommands r;
  r.lines = {"PKZIP -a -ex", "PKUNZIP -o", "ARJ a",    "ARJ e /y", "LHA a /m",
             "LHA e",        "PAK a",      "PAK e",    "ZOO a",    "ZOO e",
             "PAK a /c",     "PAK e",      "RAR a -y", "RAR e -y"};
  return r;
}
