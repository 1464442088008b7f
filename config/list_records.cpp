#include "config/list_records.h"

using record::DecodeRecord;
using record::EncodeRecord;

AreaRecord DecodeAreaRecord(const uint8_t* bytes, size_t n) {
  return DecodeRecord<AreaRecord>(bytes, n);
}
std::array<uint8_t, kAreaRecordSize> EncodeAreaRecord(const AreaRecord& r) {
  return EncodeRecord(r);
}

NodeRecord DecodeNodeRecord(const uint8_t* bytes, size_t n) {
  return DecodeRecord<NodeRecord>(bytes, n);
}
std::array<uint8_t, kNodeRecordSize> EncodeNodeRecord(const NodeRecord& r) {
  return EncodeRecord(r);
}

UplinkRecord DecodeUplinkRecord(const uint8_t* bytes, size_t n) {
  return DecodeRecord<UplinkRecord>(bytes, n);
}
std::array<uint8_t, kUplinkRecordSize> EncodeUplinkRecord(const UplinkRecord& r) {
  return EncodeRecord(r);
}

ArchiverCommands DecodeArchiverCommands(const uint8_t* bytes, size_t n) {
  return DecodeRecord<ArchiverCommands>(bytes, n);
}
std::array<uint8_t, kArchiverCommandsSize> EncodeArchiverCommands(const ArchiverCommands& r) {
  return EncodeRecord(r);
}

ArchiverCommands DefaultArchiverCommands() {
  ArchiverCommands r;
  r.lines = {"PKZIP -a -ex", "PKUNZIP -o", "ARJ a", "ARJ e /y", "LHA a /m", "LHA e",    "PAK a",
             "PAK e",        "ZOO a",      "ZOO e", "PAK a /c", "PAK e",    "RAR a -y", "RAR e -y"};
  return r;
}
