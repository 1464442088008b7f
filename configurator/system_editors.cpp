#include "configurator/system_editors.h"

#include <cstdlib>
#include <vector>

#include "common/text.h"
#include "configurator/data_files.h"
#include "configurator/form.h"
#include "configurator/netmail_words.h"

namespace {

constexpr const char* kConfigFile = "TICBBS.DAT";

// Reads TICBBS.DAT over `bytes` when it can be opened.
bool LoadConfig(Ui& ui, std::array<uint8_t, kSystemConfigSize>& bytes) {
  std::vector<uint8_t> record(kSystemConfigSize, 0);
  if (!LoadSingleRecord(ui, kConfigFile, record)) return false;
  std::copy(record.begin(), record.end(), bytes.begin());
  return true;
}

void SaveConfig(Ui& ui, const SystemConfig& config) {
  auto bytes = EncodeSystemConfig(config);
  SaveSingleRecord(ui, kConfigFile, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const char* KillFileWord(uint16_t v) {
  switch (v) {
    case 0: return "None";
    case 1: return "Delete";
    case 2: return "Truncate";
    default: return "";
  }
}

// The low 16 bits of the number a field holds (0 when it holds none).
uint16_t NumberOf(const std::string& text) { return uint16_t(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

std::string DirectoryForm(std::string_view text) {
  std::string out = UpperCase(text);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string NextConvertTo(std::string_view current) {
  static const char* const kCycle[] = {"", "ZIP", "ARJ", "LHA", "PAK", "ZOO", "ARC", "RAR"};
  constexpr size_t n = sizeof kCycle / sizeof kCycle[0];
  for (size_t i = 0; i < n; ++i)
    if (current == kCycle[i]) return kCycle[(i + 1) % n];
  return std::string(current);
}

void EditBbsOptions(Session& session) {
  Ui& ui = session.ui;
  std::array<uint8_t, kSystemConfigSize> bytes{};
  LoadConfig(ui, bytes);
  SystemConfig c = DecodeSystemConfig(bytes.data(), bytes.size());

  Form form("BBS Options", 5, 3, 20);
  const FieldFill shade = FieldFill::kShade;
  form.Add(" BBS Name      ", "Name of Your BBS", 40, shade).text = c.BbsName;
  form.Add(" Sysop Name    ", "Your Name as Sysop of the BBS", 40, shade).text = c.SysopName;
  form.Add(" Origin Line   ", "Origin Line for NetMail Messages", 50, shade).text = c.OriginLine;
  form.Add(" TriBBS        ", "Path to TriBBS Node 1", 50, shade).text = c.BbsPath;
  form.Add(" NetMail       ", "Path to NetMail", 50, shade).text = c.NetmailPath;
  form.Add(" INBound       ", "Path to INBound Files", 50, shade).text = c.InboundPath;
  form.Add(" OutBound      ", "Path to OutBound Files", 50, shade).text = c.OutboundPath;
  form.Add(" Bad Files     ", "Path to Store Rejected Files", 50, shade).text = c.BadFilesPath;
  form.Add(" Virus Scanner ", "Virus Scanner Name and Options", 50, shade).text = c.VirusScanner;
  form.Add(" Bulletin      ", "Path & Name of Bulletin to Create", 50, shade).text = c.BulletinFile;
  form.Add(" Log File      ", "Path & Name of Log File", 50, shade).text = c.LogFile;
  form.Add(" Pass Through  ", "Path of Pass Through Files", 50, shade).text = c.PassThroughPath;
  form.Add(" Magic File    ", "Path & Name of Magic File Names Listing", 50, shade).text = c.MagicFile;
  form.Add(" Convert To    ", "Compression Conversion", 3, FieldFill::kBlank).text = c.ConvertTo;

  form.Show(ui);
  for (;;) {
    form.DrawFields(ui);
    int item = form.Activate(ui);
    if (item == 0) break;
    if (item == 14) {
      c.ConvertTo = NextConvertTo(c.ConvertTo);
      form.field(14).text = c.ConvertTo;
    } else {
      form.field(item).Edit(ui);
    }
  }
  form.Remove(ui);
  ui.console().Line("Escaped");

  auto text = [&](int n) { return form.field(n).text; };
  c.BbsName = text(1);
  c.SysopName = text(2);
  c.OriginLine = text(3);
  c.BbsPath = DirectoryForm(text(4));
  c.NetmailPath = DirectoryForm(text(5));
  c.InboundPath = DirectoryForm(text(6));
  c.OutboundPath = DirectoryForm(text(7));
  c.BadFilesPath = DirectoryForm(text(8));
  c.VirusScanner = UpperCase(text(9));
  c.BulletinFile = UpperCase(text(10));
  c.LogFile = UpperCase(text(11));
  c.PassThroughPath = DirectoryForm(text(12));
  c.MagicFile = UpperCase(text(13));
  SaveConfig(ui, c);
}

void EditTicMailOptions(Session& session) {
  Ui& ui = session.ui;
  LoadConfig(ui, session.tic_mail_copy);
  SystemConfig c = DecodeSystemConfig(session.tic_mail_copy.data(), kSystemConfigSize);

  Form form("Options", 10, 3, 25);
  const FieldFill blank = FieldFill::kBlank;
  form.Add(" Hub Mode           ", "Put Ferro into Hub Mode", 4, blank);
  form.Add(" Scan Files         ", "Use Virus Scanner on incoming Files", 4, blank);
  form.Add(" Honor Replace      ", "Honor the REPLACE Verb in Tics", 4, blank);
  form.Add(" Strip High Ascii   ", "Strip High Ascii from FILE_ID.DIZ", 4, blank);
  form.Add(" Default Local      ", "Default <LOCAL> on NetMail", 4, blank);
  form.Add(" Default Kill       ", "Default <KILL> on NetMail", 4, blank);
  form.Add(" Default Send       ", "Default Send Type on NetMail", 7, blank);
  form.Add(" Default Kill File  ", "Default Kill Type on NetMail", 9, blank);
  form.Add(" Kill Orphan TICS   ", "Kill TIC Files with no files found?", 4, blank);
  form.Add(" Message Conference ", "Message Conference to Import Report into", 4, FieldFill::kShade,
           FieldCase::kAsTyped, FieldChars::kDigits)
      .text = std::to_string(c.ReportConference);

  bool* flags[] = {&c.HubMode, &c.ScanFiles, &c.HonorReplace, &c.StripHighAscii,
                   &c.DefaultLocal, &c.DefaultKill, nullptr, nullptr, &c.KillOrphanTics};
  auto show = [&] {
    for (int i = 1; i <= 9; ++i)
      if (flags[i - 1]) form.field(i).text = YesNo(*flags[i - 1]);
    form.field(7).text = RoutingWord(c.DefaultSendType);
    form.field(8).text = KillFileWord(c.DefaultKillFileType);
  };

  form.Show(ui);
  for (;;) {
    show();
    form.DrawFields(ui);
    int item = form.Activate(ui);
    if (item == 0) break;
    if (item == 7) {
      c.DefaultSendType = c.DefaultSendType < 4 ? uint16_t(c.DefaultSendType + 1) : 1;
    } else if (item == 8) {
      c.DefaultKillFileType = c.DefaultKillFileType == 1 ? 2 : 1;
    } else if (item == 10) {
      form.field(10).Edit(ui);
    } else if (flags[item - 1]) {
      *flags[item - 1] = !*flags[item - 1];
    }
  }
  form.Remove(ui);

  c.ReportConference = NumberOf(form.field(10).text);
  auto bytes = EncodeSystemConfig(c);
  session.tic_mail_copy = bytes;
  SaveConfig(ui, c);
}

void EditAkas(Session& session) {
  Ui& ui = session.ui;
  LoadConfig(ui, session.aka_copy);
  SystemConfig c = DecodeSystemConfig(session.aka_copy.data(), kSystemConfigSize);

  Form form("AKAs", 10, 3, 15);
  form.Add(" Main AKA ", "", 20, FieldFill::kShade).text = FormatAddress(c.MainAka);
  for (int i = 1; i <= 9; ++i)
    form.Add(" Aka " + std::to_string(i) + "    ", "", 20, FieldFill::kShade).text =
        FormatAddress(c.Akas[size_t(i - 1)]);

  form.Show(ui);
  for (;;) {
    form.DrawFields(ui);
    int item = form.Activate(ui);
    if (item == 0) break;
    form.field(item).Edit(ui);
  }
  form.Remove(ui);

  c.MainAka = ParseAddress(form.field(1).text);
  for (int i = 1; i <= 9; ++i) c.Akas[size_t(i - 1)] = ParseAddress(form.field(i + 1).text);
  session.aka_copy = EncodeSystemConfig(c);
  SaveConfig(ui, c);
}
