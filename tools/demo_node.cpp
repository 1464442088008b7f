// demo_node: writes the data files of a node from the command line, for the
// demo and for hand-made test nodes. Runs in the node directory.
//
//   demo_node config LogFile=FERRO.LOG InboundPath=/srv/in\ HubMode=1
//   demo_node area AreaName=FILES BbsAreaNumber=1 Downlinks=2:250/101,2:250/102
//   demo_node node Address=2:250/101 Password=SECRET RoutingType=3
//   demo_node uplink Address=2:250/1 Password=UP AreaListFile=UPLINK.LST
//   demo_node archivers
//
// `config` changes TICBBS.DAT (made when missing); the others append one
// record to TICAREAS.DAT, TICPASS.DAT or TICLINK.DAT; `archivers` writes
// the default TICCOMP.DAT.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "config/list_records.h"
#include "config/system_config.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace {

using Fields = std::map<std::string, std::string>;

bool Flag(const std::string& v) { return v == "1" || v == "yes" || v == "true"; }

template <size_t N>
bool WriteBytes(const char* file, const std::array<uint8_t, N>& bytes, bool append) {
  dos::DosFile f;
  Status e = append ? f.Open(file, dos::OpenMode::kAppend) : f.Open(file, dos::OpenMode::kCreate);
  if (e.dos_error() == dos::kFileNotFound && append) e = f.Open(file, dos::OpenMode::kCreate);
  if (e) e = f.Write(bytes.data(), N);
  if (e) e = f.Close();
  if (!e)
    std::fprintf(stderr, "demo_node: cannot write %s (DOS error %d)\n", file,
                 dos::Number(e.dos_error()));
  return e.ok();
}

int Config(const Fields& fields) {
  Result<std::string> read = dos::ReadWholeFile("TICBBS.DAT");
  const std::string bytes = read ? *read : std::string();
  SystemConfig c = DecodeSystemConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::map<std::string, std::string*> texts = {{"BbsName", &c.BbsName},
                                               {"SysopName", &c.SysopName},
                                               {"OriginLine", &c.OriginLine},
                                               {"BbsPath", &c.BbsPath},
                                               {"NetmailPath", &c.NetmailPath},
                                               {"InboundPath", &c.InboundPath},
                                               {"OutboundPath", &c.OutboundPath},
                                               {"BadFilesPath", &c.BadFilesPath},
                                               {"VirusScanner", &c.VirusScanner},
                                               {"ConvertTo", &c.ConvertTo},
                                               {"BulletinFile", &c.BulletinFile},
                                               {"LogFile", &c.LogFile},
                                               {"PassThroughPath", &c.PassThroughPath},
                                               {"MagicFile", &c.MagicFile}};
  std::map<std::string, bool*> flags = {{"HubMode", &c.HubMode},
                                        {"ScanFiles", &c.ScanFiles},
                                        {"KillOrphanTics", &c.KillOrphanTics},
                                        {"HonorReplace", &c.HonorReplace},
                                        {"StripHighAscii", &c.StripHighAscii},
                                        {"DefaultLocal", &c.DefaultLocal},
                                        {"DefaultKill", &c.DefaultKill}};
  std::map<std::string, uint16_t*> numbers = {{"ReportConference", &c.ReportConference},
                                              {"DefaultSendType", &c.DefaultSendType},
                                              {"DefaultKillFileType", &c.DefaultKillFileType}};
  for (const auto& [k, v] : fields) {
    if (texts.count(k))
      *texts[k] = v;
    else if (flags.count(k))
      *flags[k] = Flag(v);
    else if (numbers.count(k))
      *numbers[k] = uint16_t(std::atoi(v.c_str()));
    else if (k == "MainAka")
      c.MainAka = ParseAddress(v);
    else if (k.rfind("Aka", 0) == 0 && k.size() == 4 && k[3] >= '1' && k[3] <= '9')
      c.Akas[size_t(k[3] - '1')] = ParseAddress(v);
    else {
      std::fprintf(stderr, "demo_node: no setting %s\n", k.c_str());
      return 2;
    }
  }
  return WriteBytes("TICBBS.DAT", EncodeSystemConfig(c), false) ? 0 : 1;
}

int Area(const Fields& fields) {
  AreaRecord a;
  for (const auto& [k, v] : fields) {
    if (k == "AreaName")
      a.AreaName = v;
    else if (k == "BbsAreaNumber")
      a.BbsAreaNumber = int16_t(std::atoi(v.c_str()));
    else if (k == "UseAka")
      a.UseAka = ParseAddress(v);
    else if (k == "FromAka")
      a.FromAka = ParseAddress(v);
    else if (k == "Overwrite")
      a.Overwrite = Flag(v);
    else if (k == "AllowList")
      a.AllowList = Flag(v);
    else if (k == "Convert")
      a.Convert = Flag(v);
    else if (k == "Downlinks") {
      size_t slot = 0, start = 0;
      while (start <= v.size() && slot < kDownlinkSlots) {
        size_t comma = v.find(',', start);
        std::string item =
            v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // "17:2:250/101" puts the address into slot 17; a bare address takes the next slot.
        size_t first_colon = item.find(':');
        size_t second_colon =
            first_colon == std::string::npos ? std::string::npos : item.find(':', first_colon + 1);
        if (second_colon != std::string::npos) {
          slot = size_t(std::atoi(item.substr(0, first_colon).c_str())) - 1;
          item = item.substr(first_colon + 1);
        }
        if (slot < kDownlinkSlots) a.Downlinks[slot++] = ParseAddress(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      std::fprintf(stderr, "demo_node: no area field %s\n", k.c_str());
      return 2;
    }
  }
  return WriteBytes("TICAREAS.DAT", EncodeAreaRecord(a), true) ? 0 : 1;
}

int Node(const Fields& fields) {
  NodeRecord n;
  n.RoutingType = kRoutingNone;
  for (const auto& [k, v] : fields) {
    if (k == "Address")
      n.Address = ParseAddress(v);
    else if (k == "Password")
      n.Password = v;
    else if (k == "UseLocalFlag")
      n.UseLocalFlag = Flag(v);
    else if (k == "UseKillFlag")
      n.UseKillFlag = Flag(v);
    else if (k == "RoutingType")
      n.RoutingType = uint16_t(std::atoi(v.c_str()));
    else if (k == "KillFileType")
      n.KillFileType = uint16_t(std::atoi(v.c_str()));
    else {
      std::fprintf(stderr, "demo_node: no node field %s\n", k.c_str());
      return 2;
    }
  }
  return WriteBytes("TICPASS.DAT", EncodeNodeRecord(n), true) ? 0 : 1;
}

int Uplink(const Fields& fields) {
  UplinkRecord u;
  for (const auto& [k, v] : fields) {
    if (k == "Address")
      u.Address = ParseAddress(v);
    else if (k == "Password")
      u.Password = v;
    else if (k == "AreaListFile")
      u.AreaListFile = v;
    else {
      std::fprintf(stderr, "demo_node: no uplink field %s\n", k.c_str());
      return 2;
    }
  }
  return WriteBytes("TICLINK.DAT", EncodeUplinkRecord(u), true) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: demo_node config|area|node|uplink|archivers [Field=Value ...]\n");
    return 2;
  }
  std::string what = argv[1];
  Fields fields;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "demo_node: expected Field=Value, got %s\n", arg.c_str());
      return 2;
    }
    fields[arg.substr(0, eq)] = arg.substr(eq + 1);
  }
  if (what == "config") return Config(fields);
  if (what == "area") return Area(fields);
  if (what == "node") return Node(fields);
  if (what == "uplink") return Uplink(fields);
  if (what == "archivers")
    return WriteBytes("TICCOMP.DAT", EncodeArchiverCommands(DefaultArchiverCommands()), false) ? 0
                                                                                               : 1;
  std::fprintf(stderr, "demo_node: unknown kind %s\n", what.c_str());
  return 2;
}
