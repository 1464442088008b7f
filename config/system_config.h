// TICBBS.DAT: the one 849-byte record of the node's settings.
//
//   off  size  field
//     0   41   BbsName          string[40]
//    41   41   SysopName        string[40]
//    82   51   OriginLine       string[50]
//   133    8   MainAka          address
//   141   72   Akas             9 addresses (zone 0 = free)
//   213   61   BbsPath          string[60]  directories end with "\"
//   274   61   NetmailPath      string[60]
//   335   61   InboundPath      string[60]
//   396   61   OutboundPath     string[60]
//   457   61   BadFilesPath     string[60]
//   518   61   VirusScanner     string[60]  program, blank, options
//   579    1   HubMode          flag
//   580    1   ScanFiles        flag
//   581    4   ConvertTo        string[3]
//   585   61   BulletinFile     string[60]
//   646   61   LogFile          string[60]
//   707    1   KillOrphanTics   flag
//   708   61   PassThroughPath  string[60]
//   769    1   HonorReplace     flag
//   770    1   StripHighAscii   flag
//   771    2   ReportConference u16
//   773    1   DefaultLocal     flag
//   774    1   DefaultKill      flag
//   775    2   DefaultSendType  u16
//   777    2   DefaultKillFileType u16
//   779   61   MagicFile        string[60]
//   840    9   reserved
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/fido_address.h"
#include "config/record_fields.h"

constexpr size_t kSystemConfigSize = 849;

struct SystemConfig {
  std::string BbsName, SysopName, OriginLine;
  FidoAddress MainAka;
  std::array<FidoAddress, 9> Akas{};
  std::string BbsPath, NetmailPath, InboundPath, OutboundPath, BadFilesPath, VirusScanner;
  bool HubMode = false;
  bool ScanFiles = false;
  std::string ConvertTo;
  std::string BulletinFile, LogFile;
  bool KillOrphanTics = false;
  std::string PassThroughPath;
  bool HonorReplace = false;
  bool StripHighAscii = false;
  uint16_t ReportConference = 0;
  bool DefaultLocal = false;
  bool DefaultKill = false;
  uint16_t DefaultSendType = 0;
  uint16_t DefaultKillFileType = 0;
  std::string MagicFile;

  // The bytes the record was read from; bytes no field covers are written
  // back from here.
  std::array<uint8_t, kSystemConfigSize> raw{};
};

// The fields, at the offsets of the table above (see config/record_fields.h).
template <RecordType<SystemConfig> R, class V>
void DescribeFields(R& c, V& v) {
  v.Text("bbs_name", 0, 40, c.BbsName, Secret::kNo);
  v.Text("sysop_name", 41, 40, c.SysopName, Secret::kNo);
  v.Text("origin_line", 82, 50, c.OriginLine, Secret::kNo);
  v.Address("main_aka", 133, c.MainAka);
  v.Addresses("akas", 141, c.Akas);
  v.Text("bbs_path", 213, 60, c.BbsPath, Secret::kNo);
  v.Text("netmail_path", 274, 60, c.NetmailPath, Secret::kNo);
  v.Text("inbound_path", 335, 60, c.InboundPath, Secret::kNo);
  v.Text("outbound_path", 396, 60, c.OutboundPath, Secret::kNo);
  v.Text("bad_files_path", 457, 60, c.BadFilesPath, Secret::kNo);
  v.Text("virus_scanner", 518, 60, c.VirusScanner, Secret::kNo);
  v.Flag("hub_mode", 579, c.HubMode);
  v.Flag("scan_files", 580, c.ScanFiles);
  v.Text("convert_to", 581, 3, c.ConvertTo, Secret::kNo);
  v.Text("bulletin_file", 585, 60, c.BulletinFile, Secret::kNo);
  v.Text("log_file", 646, 60, c.LogFile, Secret::kNo);
  v.Flag("kill_orphan_tics", 707, c.KillOrphanTics);
  v.Text("pass_through_path", 708, 60, c.PassThroughPath, Secret::kNo);
  v.Flag("honor_replace", 769, c.HonorReplace);
  v.Flag("strip_high_ascii", 770, c.StripHighAscii);
  v.Number("report_conference", 771, c.ReportConference);
  v.Flag("default_local", 773, c.DefaultLocal);
  v.Flag("default_kill", 774, c.DefaultKill);
  v.Number("default_send_type", 775, c.DefaultSendType);
  v.Number("default_kill_file_type", 777, c.DefaultKillFileType);
  v.Text("magic_file", 779, 60, c.MagicFile, Secret::kNo);
}

// Decodes up to 849 bytes; missing bytes read as zero.
SystemConfig DecodeSystemConfig(const uint8_t* bytes, size_t n);
std::array<uint8_t, kSystemConfigSize> EncodeSystemConfig(const SystemConfig& c);
