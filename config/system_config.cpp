#include "config/system_config.h"

#include <algorithm>

#include "config/record_bytes.h"

using namespace record;

SystemConfig DecodeSystemConfig(const uint8_t* bytes, size_t n) {
  SystemConfig c;
  std::copy_n(bytes, std::min(n, kSystemConfigSize), c.raw.begin());
  const uint8_t* b = c.raw.data();
  c.BbsName = GetPString(b, 0, 40);
  c.SysopName = GetPString(b, 41, 40);
  c.OriginLine = GetPString(b, 82, 50);
  c.MainAka = GetAddress(b, 133);
  for (size_t i = 0; i < 9; ++i) c.Akas[i] = GetAddress(b, 141 + 8 * i);
  c.BbsPath = GetPString(b, 213, 60);
  c.NetmailPath = GetPString(b, 274, 60);
  c.InboundPath = GetPString(b, 335, 60);
  c.OutboundPath = GetPString(b, 396, 60);
  c.BadFilesPath = GetPString(b, 457, 60);
  c.VirusScanner = GetPString(b, 518, 60);
  c.HubMode = GetFlag(b, 579);
  c.ScanFiles = GetFlag(b, 580);
  c.ConvertTo = GetPString(b, 581, 3);
  c.BulletinFile = GetPString(b, 585, 60);
  c.LogFile = GetPString(b, 646, 60);
  c.KillOrphanTics = GetFlag(b, 707);
  c.PassThroughPath = GetPString(b, 708, 60);
  c.HonorReplace = GetFlag(b, 769);
  c.StripHighAscii = GetFlag(b, 770);
  c.ReportConference = GetU16(b, 771);
  c.DefaultLocal = GetFlag(b, 773);
  c.DefaultKill = GetFlag(b, 774);
  c.DefaultSendType = GetU16(b, 775);
  c.DefaultKillFileType = GetU16(b, 777);
  c.MagicFile = GetPString(b, 779, 60);
  return c;
}

std::array<uint8_t, kSystemConfigSize> EncodeSystemConfig(const SystemConfig& c) {
  std::array<uint8_t, kSystemConfigSize> out = c.raw;
  uint8_t* b = out.data();
  PutPString(b, 0, 40, c.BbsName);
  PutPString(b, 41, 40, c.SysopName);
  PutPString(b, 82, 50, c.OriginLine);
  PutAddress(b, 133, c.MainAka);
  for (size_t i = 0; i < 9; ++i) PutAddress(b, 141 + 8 * i, c.Akas[i]);
  PutPString(b, 213, 60, c.BbsPath);
  PutPString(b, 274, 60, c.NetmailPath);
  PutPString(b, 335, 60, c.InboundPath);
  PutPString(b, 396, 60, c.OutboundPath);
  PutPString(b, 457, 60, c.BadFilesPath);
  PutPString(b, 518, 60, c.VirusScanner);
  PutFlag(b, 579, c.HubMode);
  PutFlag(b, 580, c.ScanFiles);
  PutPString(b, 581, 3, c.ConvertTo);
  PutPString(b, 585, 60, c.BulletinFile);
  PutPString(b, 646, 60, c.LogFile);
  PutFlag(b, 707, c.KillOrphanTics);
  PutPString(b, 708, 60, c.PassThroughPath);
  PutFlag(b, 769, c.HonorReplace);
  PutFlag(b, 770, c.StripHighAscii);
  PutU16(b, 771, c.ReportConference);
  PutFlag(b, 773, c.DefaultLocal);
  PutFlag(b, 774, c.DefaultKill);
  PutU16(b, 775, c.DefaultSendType);
  PutU16(b, 777, c.DefaultKillFileType);
  PutPString(b, 779, 60, c.MagicFile);
  return out;
}
