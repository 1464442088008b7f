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

// Decodes up to 849 bytes; missing bytes read as zero.
SystemConfig DecodeSystemConfig(const uint8_t* bytes, size_t n);
std::array<uint8_t, kSystemConfigSize> EncodeSystemConfig(const SystemConfig& c);
