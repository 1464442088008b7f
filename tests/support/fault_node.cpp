#include "tests/support/fault_node.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "common/fido_address.h"
#include "config/host_settings.h"
#include "config/list_records.h"
#include "config/record_bytes.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "processor/startup.h"

namespace {

constexpr const char* kGames = "FILES/GAMES";
constexpr const char* kPass = "PASS";

std::string TicText(const std::string& area, const std::string& file, const std::string& from,
                    const std::string& pw, const std::string& replaces = {}) {
  std::string t;
  t += "Area " + area + "\r\n";
  t += "Origin 2:250/1\r\n";
  t += "From " + from + "\r\n";
  t += "File " + file + "\r\n";
  t += "Desc A file for the sweep: " + file + "\r\n";
  t += "CRC 12345678\r\n";
  if (!replaces.empty()) t += "Replaces " + replaces + "\r\n";
  t += "Magic " + file.substr(0, file.find('.')) + "\r\n";
  t += "Path 2:250/1 826203909 Thu Mar 7 14:05:09 1996  EST05\r\n";
  t += "Seenby 2:250/1\r\n";
  t += "Pw " + pw + "\r\n";
  return t;
}

std::string Block(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = char('A' + (i * 7 + i / 13) % 26);
  return out;
}

// A TriBBS record of `size` zero bytes with texts at offsets.
std::string TriRecord(size_t size, const std::vector<std::pair<size_t, std::string>>& texts) {
  std::string r(size, '\0');
  for (const auto& [off, text] : texts) std::memcpy(&r[off], text.data(), text.size());
  return r;
}

// A stored message from 2:250/101 to FERRO at 2:250/100.
std::string RobotRequest(const std::string& password, const std::string& body) {
  std::string m(190, '\0');
  auto put = [&](size_t off, const std::string& s) { std::memcpy(&m[off], s.data(), s.size()); };
  put(0, "Sysop One");
  put(36, "FERRO");
  put(72, password);
  put(144, "07 Mar 26  14:00:00");
  auto u16 = [&](size_t off, uint16_t v) {
    m[off] = char(v & 0xFF);
    m[off + 1] = char(v >> 8);
  };
  u16(166, 100);  // destination node
  u16(168, 101);  // origin node
  u16(172, 250);  // origin net
  u16(174, 250);  // destination net
  u16(186, 0x0001);
  m += "\x01INTL 2:250/100 2:250/101\r";
  m += body;
  m += '\0';
  return m;
}

void SnapshotInto(const std::string& root, const std::string& rel, Snapshot* out) {
  std::string here = rel.empty() ? root : root + "/" + rel;
  DIR* d = ::opendir(here.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  for (const std::string& n : names) {
    std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (::lstat((root + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      (*out)[r + "/"] = "";
      SnapshotInto(root, r, out);
    } else {
      (*out)[r] = ReadFileBytes(root + "/" + r);
    }
  }
}

}  // namespace

Snapshot TakeSnapshot(const std::string& root) {
  Snapshot s;
  SnapshotInto(root, "", &s);
  return s;
}

FaultNode::FaultNode(SweepOutbound outbound) : outbound_(outbound) {}

const std::vector<std::string>& HatchWords() {
  static const std::vector<std::string> words = {
      "SEND", "/FHATCH.TXT", "-aGAMES", "/DA file hatched here", "/S2:250/101", "/S2:250/103.1"};
  return words;
}

const std::vector<std::string>& FaultNode::GuardedDirectories() {
  static const std::vector<std::string> dirs = {kGames, kPass, "HOLD", "BAD", "OUT"};
  return dirs;
}

std::map<std::string, std::string> FaultNode::NodePasswords() const {
  std::map<std::string, std::string> out;
  for (const NodeRecord& n : node_.nodes) out[FormatAddress(n.Address)] = n.Password;
  return out;
}

void FaultNode::Build() {
  const std::string d = dir();
  for (const char* sub :
       {"IN", "OUT", "NET", "BAD", "PASS", "FILES", "FILES/GAMES", "TRIBBS", "TRIBBS/MWORK"})
    ::mkdir(Sub(sub).c_str(), 0755);  // parents first; no shell per directory

  SystemConfig& c = node_.config;
  c.BbsName = "Sweep BBS";
  c.SysopName = "Sweep Sysop";
  c.OriginLine = "The sweep node";
  c.MainAka = ParseAddress("2:250/100");
  c.BbsPath = d + "/TRIBBS\\";
  c.NetmailPath = d + "/NET\\";
  c.InboundPath = d + "/IN\\";
  c.OutboundPath = d + "/OUT\\";
  c.BadFilesPath = d + "/BAD\\";
  c.HubMode = true;
  c.ScanFiles = false;
  c.LogFile = d + "/FERRO.LOG";
  c.BulletinFile = d + "/BULLETIN.TXT";
  c.PassThroughPath = d + "/PASS\\";
  c.HonorReplace = true;
  c.ReportConference = 1;
  c.DefaultSendType = 3;
  c.MagicFile = d + "/MAGIC.LST";

  AreaRecord games = MakeArea("GAMES", 1);
  games.UseAka = ParseAddress("2:250/100");
  games.FromAka = ParseAddress("2:250/1");
  games.Downlinks[0] = ParseAddress("2:250/101");
  games.Downlinks[1] = ParseAddress("2:250/102");
  games.Downlinks[2] = ParseAddress("2:250/103.1");
  games.AllowList = true;
  AreaRecord pass = MakeArea("PASSTHRU", 0);
  pass.UseAka = ParseAddress("2:250/100");
  pass.AllowList = true;
  node_.areas = {games, pass};
  node_.nodes = {MakeNode("2:250/1", "HUBPW"), MakeNode("2:250/101", "SECRET"),
                 MakeNode("2:250/102", "TWO"), MakeNode("2:250/103.1", "THREE")};
  node_.WriteDataFiles();
  WriteFileBytes(Sub("TICCOMP.DAT"), AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));

  // TriBBS: node directory, main directory, one file area, one conference.
  WriteFileBytes(Sub("TRIBBS/SYSDAT2.DAT"), TriRecord(256, {{0, d + "/TRIBBS/"}}));
  WriteFileBytes(Sub("TRIBBS/MWORK/FAREA.DAT"),
                 TriRecord(4096, {{0, "Games"},
                                  {41, d + "/FILES/GAMES"},
                                  {203, d + "/FILES/GAMES/FILES.BBS"},
                                  {365, d + "/FILES/GAMES/FILES.IDX"}}));
  std::string conf = TriRecord(1024, {{0, "New Files"}});
  conf[47] = 5;  // HighestMessage 5
  WriteFileBytes(Sub("TRIBBS/MWORK/MCONF.DAT"), conf);
  WriteFileBytes(Sub("TRIBBS/MWORK/M0001.HDR"), TriRecord(1024, {{0, "Old"}, {303, "\x05"}}));
  WriteFileBytes(Sub("TRIBBS/MWORK/M0001.TXT"), std::string(" old text \r \0", 13));

  // The area already holds a listing, an index and the file that collides.
  std::string listing =
      "OLDFILE.ZIP      1234  03-01-26 An old file" + std::string(3, ' ') + "\r\n";
  WriteFileBytes(Sub("FILES/GAMES/FILES.BBS"), listing);
  // The run indexes GAME1.TXT and GAME2.TXT in one write of the index, one
  // each side of GAME15.TXT.
  std::string index;
  for (const char* n : {"CLASH.TXT   ", "GAME15.TXT  ", "OLDFILE.ZIP "}) {
    index += std::string("\x07\x00", 2);
    index += std::string(n) + std::string(13 - std::strlen(n), '\0');
  }
  WriteFileBytes(Sub("FILES/GAMES/FILES.IDX"), index);
  WriteFileBytes(Sub("FILES/GAMES/CLASH.TXT"), "the copy that was here first\r\n");
  WriteFileBytes(Sub("FILES/GAMES/OLDFILE.ZIP"), "old release");

  arriving_ = {
      {"GAME1.TXT", "SWEEP001.TIC", Block(70000), {kGames, "HOLD"}},
      {"PASS1.TXT", "SWEEP002.TIC", Block(3000), {kPass, "HOLD"}},
      {"CLASH.TXT", "SWEEP003.TIC", Block(500), {"HOLD"}},
      {"LOST1.TXT", "SWEEP004.TIC", Block(700), {"HOLD"}},
      {"GAME2.TXT", "SWEEP005.TIC", Block(900), {kGames, "HOLD"}},
  };
  const std::vector<std::string> areas = {"GAMES", "PASSTHRU", "GAMES", "NOSUCHAREA", "GAMES"};
  for (size_t i = 0; i < arriving_.size(); ++i) {
    const ArrivingFile& f = arriving_[i];
    WriteFileBytes(Sub("IN/" + f.name), f.bytes);
    std::string replaces = i == 4 ? "OLDFILE.ZIP" : "";
    WriteFileBytes(Sub("IN/" + f.tic_name),
                   TicText(areas[i], f.name, "2:250/1", "hubpw", replaces));
  }

  std::string settings = history_ ? "[history]\ndays = 90\n" : "";
  if (outbound_ == SweepOutbound::kFlowFiles) {
    ::mkdir(Sub("BSO").c_str(), 0755);
    settings += "[outbound]\nmode = \"bso\"\nroot = \"" + Sub("BSO") + "\"\n";
  }
  if (!settings.empty()) WriteFileBytes(Sub("ferro.toml"), settings);

  // A local file for hatching.
  WriteFileBytes(Sub("HATCH.TXT"), Block(2500));

  // A robot request: connect, disconnect, list, change the password.
  WriteFileBytes(Sub("NET/1.MSG"),
                 RobotRequest("SECRET", "+PASSTHRU\r-GAMES\r%LIST\r%PWD NEWPW\r"));
}

std::function<int()> FaultNode::FerroRun(std::vector<std::string> args, SweepOutbound outbound) {
  return [args, outbound]() {
    FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
    Console console;
    RunContext ctx(console, clock);
    ctx.SetupToLoad().args = args;
    Result<HostSettings> settings =
        LoadHostSettings({kHostSettingsFileName, outbound == SweepOutbound::kFlowFiles});
    if (!settings) return 1;
    ctx.SetupToLoad().settings = std::move(settings).value();
    return RunFerro(ctx);
  };
}
