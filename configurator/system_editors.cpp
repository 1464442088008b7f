#include "configurator/system_editors.h"

#include <cstdlib>
#include <vector>

#include "common/text.h"
#include "config/data_file_names.h"
#include "configurator/data_files.h"
#include "configurator/form.h"
#include "configurator/netmail_words.h"

namespace {

// What a path or file name of the record holds.
constexpr size_t kPathCapacity = 60;

// Reads TICBBS.DAT over `bytes` when it can be opened.
Status LoadConfig(std::array<uint8_t, kSystemConfigSize>& bytes) {
  std::vector<uint8_t> record(kSystemConfigSize, 0);
  Result<bool> read = LoadSingleRecord(kConfigFileName, record);
  if (!read) return read.error();
  if (*read) std::copy(record.begin(), record.end(), bytes.begin());
  return {};
}

Status SaveConfig(const SystemConfig& config) {
  auto bytes = EncodeSystemConfig(config);
  return SaveSingleRecord(kConfigFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const char* KillFileWord(uint16_t v) {
  switch (v) {
    case 0:
      return "None";
    case 1:
      return "Delete";
    case 2:
      return "Truncate";
    default:
      return "";
  }
}

// The low 16 bits of the number a field holds (0 when it holds none).
uint16_t NumberOf(const std::string& text) {
  return uint16_t(std::strtol(text.c_str(), nullptr, 10));
}

// A host path is the sysop's own spelling, which a shell takes as it is;
// everything else is a DOS name, as the classic editor stored it.
bool IsHostPath(std::string_view text) { return !text.empty() && text.front() == '/'; }

}  // namespace

std::string DirectoryForm(std::string_view text) {
  if (IsHostPath(text)) {
    std::string out(text);
    if (out.back() != '/' && out.back() != '\\') out += '/';
    return out;
  }
  std::string out = UpperCase(text);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string FileNameForm(std::string_view text) {
  return IsHostPath(text) ? std::string(text) : UpperCase(text);
}

std::string NextConvertTo(std::string_view current) {
  static const char* const kCycle[] = {"", "ZIP", "ARJ", "LHA", "PAK", "ZOO", "ARC", "RAR"};
  constexpr size_t n = sizeof kCycle / sizeof kCycle[0];
  for (size_t i = 0; i < n; ++i)
    if (current == kCycle[i]) return kCycle[(i + 1) % n];
  return std::string(current);
}

Status EditBbsOptions(Session& session) {
  Ui& ui = session.ui;
  std::array<uint8_t, kSystemConfigSize> bytes{};
  TRY(LoadConfig(bytes));
  SystemConfig c = DecodeSystemConfig(bytes.data(), bytes.size());

  // Paths and file names are typed up to what the record holds, in fields
  // of the classic width that scroll.
  const FieldLook name{40}, origin{50},
      path{50, FieldFill::kShaded, FieldCase::kAsTyped, FieldChars::kAny, kPathCapacity};
  struct PathItem {
    const char* label;
    const char* help;
    std::string& text;
  };
  Form form("BBS Options", 5, 3, 20);
  form.Text(" BBS Name      ", "Name of Your BBS", name, c.BbsName);
  form.Text(" Sysop Name    ", "Your Name as Sysop of the BBS", name, c.SysopName);
  form.Text(" Origin Line   ", "Origin Line for NetMail Messages", origin, c.OriginLine);
  const PathItem paths[] = {
      {" TriBBS        ", "Path to TriBBS Node 1", c.BbsPath},
      {" NetMail       ", "Path to NetMail", c.NetmailPath},
      {" INBound       ", "Path to INBound Files", c.InboundPath},
      {" OutBound      ", "Path to OutBound Files", c.OutboundPath},
      {" Bad Files     ", "Path to Store Rejected Files", c.BadFilesPath},
      {" Virus Scanner ", "Virus Scanner Name and Options", c.VirusScanner},
      {" Bulletin      ", "Path & Name of Bulletin to Create", c.BulletinFile},
      {" Log File      ", "Path & Name of Log File", c.LogFile},
      {" Pass Through  ", "Path of Pass Through Files", c.PassThroughPath},
      {" Magic File    ", "Path & Name of Magic File Names Listing", c.MagicFile},
  };
  for (const PathItem& p : paths) form.Text(p.label, p.help, path, p.text);
  form.Choice(
      " Convert To    ", "Compression Conversion", {3, FieldFill::kBlank},
      [&] { return c.ConvertTo; }, [&] { c.ConvertTo = NextConvertTo(c.ConvertTo); });
  form.Run(ui);
  ui.console().Line("Escaped");

  for (std::string* dir : {&c.BbsPath, &c.NetmailPath, &c.InboundPath, &c.OutboundPath,
                           &c.BadFilesPath, &c.PassThroughPath})
    *dir = DirectoryForm(*dir);
  for (std::string* file : {&c.VirusScanner, &c.BulletinFile, &c.LogFile, &c.MagicFile})
    *file = FileNameForm(*file);
  // A directory typed to the last character has no room for its closing
  // separator: the record keeps the first characters, and the user is told.
  for (const PathItem& p : paths)
    if (p.text.size() > kPathCapacity)
      ui.console().Line(std::string(p.help) + " cut to " + std::to_string(kPathCapacity) +
                        " characters");
  return SaveConfig(c);
}

Status EditTicMailOptions(Session& session) {
  Ui& ui = session.ui;
  TRY(LoadConfig(session.tic_mail_copy));
  SystemConfig c = DecodeSystemConfig(session.tic_mail_copy.data(), kSystemConfigSize);
  std::string conference = std::to_string(c.ReportConference);

  Form form("Options", 10, 3, 25);
  form.Toggle(" Hub Mode           ", "Put Ferro into Hub Mode", 4, c.HubMode);
  form.Toggle(" Scan Files         ", "Use Virus Scanner on incoming Files", 4, c.ScanFiles);
  form.Toggle(" Honor Replace      ", "Honor the REPLACE Verb in Tics", 4, c.HonorReplace);
  form.Toggle(" Strip High Ascii   ", "Strip High Ascii from FILE_ID.DIZ", 4, c.StripHighAscii);
  form.Toggle(" Default Local      ", "Default <LOCAL> on NetMail", 4, c.DefaultLocal);
  form.Toggle(" Default Kill       ", "Default <KILL> on NetMail", 4, c.DefaultKill);
  form.Choice(
      " Default Send       ", "Default Send Type on NetMail", {7, FieldFill::kBlank},
      [&] { return std::string(RoutingWord(c.DefaultSendType)); },
      [&] { c.DefaultSendType = c.DefaultSendType < 4 ? uint16_t(c.DefaultSendType + 1) : 1; });
  form.Choice(
      " Default Kill File  ", "Default Kill Type on NetMail", {9, FieldFill::kBlank},
      [&] { return std::string(KillFileWord(c.DefaultKillFileType)); },
      [&] { c.DefaultKillFileType = c.DefaultKillFileType == 1 ? 2 : 1; });
  form.Toggle(" Kill Orphan TICS   ", "Kill TIC Files with no files found?", 4, c.KillOrphanTics);
  form.Text(" Message Conference ", "Message Conference to Import Report into",
            {4, FieldFill::kShaded, FieldCase::kAsTyped, FieldChars::kDigits}, conference);
  form.Run(ui);

  c.ReportConference = NumberOf(conference);
  auto bytes = EncodeSystemConfig(c);
  session.tic_mail_copy = bytes;
  return SaveConfig(c);
}

Status EditAkas(Session& session) {
  Ui& ui = session.ui;
  TRY(LoadConfig(session.aka_copy));
  SystemConfig c = DecodeSystemConfig(session.aka_copy.data(), kSystemConfigSize);
  std::array<std::string, 10> akas;
  akas[0] = FormatAddress(c.MainAka);
  for (size_t i = 1; i <= 9; ++i) akas[i] = FormatAddress(c.Akas[i - 1]);

  Form form("AKAs", 10, 3, 15);
  form.Address(" Main AKA ", "", {20, FieldFill::kShaded}, akas[0]);
  for (size_t i = 1; i <= 9; ++i)
    form.Address(" Aka " + std::to_string(i) + "    ", "", {20, FieldFill::kShaded}, akas[i]);
  form.Run(ui);

  c.MainAka = ParseAddress(akas[0]);
  for (size_t i = 1; i <= 9; ++i) c.Akas[i - 1] = ParseAddress(akas[i]);
  session.aka_copy = EncodeSystemConfig(c);
  return SaveConfig(c);
}
