// The list files beside TICBBS.DAT, one fixed-size record after another:
//
// TICAREAS.DAT, AreaRecord, 321 bytes
//     0  31  AreaName       string[30], upper case; "*" ends a prefix
//    31   2  BbsAreaNumber  i16; 0 or less = pass-through area
//    33 240  Downlinks      30 addresses; zone 0 = free slot
//   273   8  UseAka         address
//   281   8  FromAka        address; zone 0 = any sender
//   289   1  Overwrite      flag
//   290   1  AllowList      flag
//   291   1  Convert        flag
//   292  29  reserved
//
// TICPASS.DAT, NodeRecord, 120 bytes
//     0   8  Address        address
//     8  21  Password       string[20]
//    29   1  UseLocalFlag   flag
//    30   1  UseKillFlag    flag
//    31   2  RoutingType    u16: 1 Hold, 2 Crash, 3 None, 4 Direct
//    33   2  KillFileType   u16: 0 none, 1 Delete, 2 Truncate
//    35  85  reserved
//
// TICLINK.DAT, UplinkRecord, 255 bytes
//     0   8  Address        address
//     8  31  Password       string[30]
//    39  61  AreaListFile   string[60]
//   100 155  reserved
//
// TICCOMP.DAT, ArchiverCommands, one record of 600 bytes: fourteen
// string[40] command lines at 41 x i, then 26 reserved bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/fido_address.h"
#include "config/record_fields.h"

constexpr size_t kAreaRecordSize = 321;
constexpr size_t kNodeRecordSize = 120;
constexpr size_t kUplinkRecordSize = 255;
constexpr size_t kArchiverCommandsSize = 600;
constexpr size_t kDownlinkSlots = 30;

struct AreaRecord {
  std::string AreaName;
  int16_t BbsAreaNumber = 0;
  std::array<FidoAddress, kDownlinkSlots> Downlinks{};
  FidoAddress UseAka;
  FidoAddress FromAka;
  bool Overwrite = false;
  bool AllowList = false;
  bool Convert = false;
  std::array<uint8_t, kAreaRecordSize> raw{};
};

// The stored numbers of a node's RoutingType and KillFileType. The fields
// keep the number as stored, also one outside these (the editor shows it as
// None, and forwarding as no flag).
enum Routing : uint16_t {
  kRoutingHold = 1,
  kRoutingCrash = 2,
  kRoutingNone = 3,
  kRoutingDirect = 4,
};
enum KillFile : uint16_t { kKillNone = 0, kKillDelete = 1, kKillTruncate = 2 };

struct NodeRecord {
  FidoAddress Address;
  std::string Password;
  bool UseLocalFlag = false;
  bool UseKillFlag = false;
  uint16_t RoutingType = 0;
  uint16_t KillFileType = 0;
  std::array<uint8_t, kNodeRecordSize> raw{};
};

struct UplinkRecord {
  FidoAddress Address;
  std::string Password;
  std::string AreaListFile;
  std::array<uint8_t, kUplinkRecordSize> raw{};
};

// Index of each command line in ArchiverCommands::lines.
enum ArchiverLine : size_t {
  kZipCompress = 0,
  kZipDecompress,
  kArjCompress,
  kArjDecompress,
  kLhaCompress,
  kLhaDecompress,
  kPakCompress,
  kPakDecompress,
  kZooCompress,
  kZooDecompress,
  kArcCompress,
  kArcDecompress,
  kRarCompress,
  kRarDecompress,
  kArchiverLineCount
};

struct ArchiverCommands {
  std::array<std::string, kArchiverLineCount> lines;
  std::array<uint8_t, kArchiverCommandsSize> raw{};
};

// Field names of the command lines, in ArchiverCommands::lines order.
constexpr const char* kArchiverLineNames[kArchiverLineCount] = {
    "zip_compress",   "zip_decompress", "arj_compress",   "arj_decompress", "lha_compress",
    "lha_decompress", "pak_compress",   "pak_decompress", "zoo_compress",   "zoo_decompress",
    "arc_compress",   "arc_decompress", "rar_compress",   "rar_decompress"};

// The fields of each record, at the offsets of the table above (see
// config/record_fields.h).
template <RecordType<AreaRecord> R, class V>
void DescribeFields(R& r, V& v) {
  v.Text("name", 0, 30, r.AreaName, Secret::kNo);
  v.Number("bbs_area", 31, r.BbsAreaNumber);
  v.Addresses("downlinks", 33, r.Downlinks);
  v.Address("use_aka", 273, r.UseAka);
  v.Address("from_aka", 281, r.FromAka);
  v.Flag("overwrite", 289, r.Overwrite);
  v.Flag("allow_list", 290, r.AllowList);
  v.Flag("convert", 291, r.Convert);
}

template <RecordType<NodeRecord> R, class V>
void DescribeFields(R& r, V& v) {
  v.Address("address", 0, r.Address);
  v.Text("password", 8, 20, r.Password, Secret::kYes);
  v.Flag("local_flag", 29, r.UseLocalFlag);
  v.Flag("kill_flag", 30, r.UseKillFlag);
  v.Number("routing", 31, r.RoutingType);
  v.Number("kill_file", 33, r.KillFileType);
}

template <RecordType<UplinkRecord> R, class V>
void DescribeFields(R& r, V& v) {
  v.Address("address", 0, r.Address);
  v.Text("password", 8, 30, r.Password, Secret::kYes);
  v.Text("area_list", 39, 60, r.AreaListFile, Secret::kNo);
}

template <RecordType<ArchiverCommands> R, class V>
void DescribeFields(R& r, V& v) {
  for (size_t i = 0; i < kArchiverLineCount; ++i)
    v.Text(kArchiverLineNames[i], 41 * i, 40, r.lines[i], Secret::kNo);
}

// The command lines the configurator offers when TICCOMP.DAT is missing.
ArchiverCommands DefaultArchiverCommands();

// Decoders take up to one record's bytes; missing bytes read as zero.
AreaRecord DecodeAreaRecord(const uint8_t* bytes, size_t n);
std::array<uint8_t, kAreaRecordSize> EncodeAreaRecord(const AreaRecord& r);
NodeRecord DecodeNodeRecord(const uint8_t* bytes, size_t n);
std::array<uint8_t, kNodeRecordSize> EncodeNodeRecord(const NodeRecord& r);
UplinkRecord DecodeUplinkRecord(const uint8_t* bytes, size_t n);
std::array<uint8_t, kUplinkRecordSize> EncodeUplinkRecord(const UplinkRecord& r);
ArchiverCommands DecodeArchiverCommands(const uint8_t* bytes, size_t n);
std::array<uint8_t, kArchiverCommandsSize> EncodeArchiverCommands(const ArchiverCommands& r);
