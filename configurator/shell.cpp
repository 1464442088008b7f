#include "configurator/shell.h"

#include "platform/installation.h"

#include <sstream>

#include "configurator/area_editor.h"
#include "configurator/archiver_editor.h"
#include "configurator/node_editors.h"
#include "configurator/system_editors.h"
#include "configurator/kit/browser.h"
#include "configurator/kit/message_box.h"
#include "platform/file_system.h"
#include "platform/installation.h"
#include "common/version.h"

namespace {

enum MenuNumber {
  kExit = 1,
  kBbsOptions = 2,
  kReadManual = 3,
  kTicMailOptions = 4,
  kAkas = 5,
  kArchivers = 6,
  kEditAreas = 7,
  kNodeEditor = 8,
  kImportRaid = 9,
  kUplinkEditor = 10,
};

}  // namespace

void BuildMainMenu(MenuBar& menu) {
  menu.AddPullDown("  File  ", "File Menu",
                   {{" Read Manual   ", kReadManual, "Reads Documentation"},
                    {" Exit          ", kExit, "Exit Ferro Configuration"}});
  menu.AddPullDown("  System  ", "System Menu",
                   {{" BBS Options         ", kBbsOptions, "BBS Options"},
                    {" Tic & Mail Options  ", kTicMailOptions, "NetMail & Tic File Options"},
                    {" AKAs                ", kAkas, "AKAs"},
                    {" Archivers           ", kArchivers, "Archivers Setup"}});
  menu.AddPullDown("  Areas  ", "Areas Menu",
                   {{" Edit Areas         ", kEditAreas, "Edit Areas"},
                    {" Import RAID Format ", kImportRaid, "Imports RAID Formatted Text File"}});
  menu.AddPullDown("  Nodes  ", "Nodes Menu",
                   {{" Node Editor   ", kNodeEditor, "Edit Downlinks & Uplinks Settings"},
                    {" Uplink Editor ", kUplinkEditor, "Edit Uplinks"}});
}

int RunConfigurator(Session& session) {
  Ui& ui = session.ui;
  BuildMainMenu(session.menu);
  for (;;) {
    PaintDesktop(ui);
    session.menu.Draw(ui.screen());
    int choice = session.menu.Activate(ui, /*enter_queued=*/true);
    if (choice == kExit || choice == 0) break;
    switch (choice) {
      case kReadManual: ShowManual(ui, "FERRO.DOC", dos::InstalledManualPath()); break;
      case kBbsOptions: EditBbsOptions(session); break;
      case kTicMailOptions: EditTicMailOptions(session); break;
      case kAkas: EditAkas(session); break;
      case kArchivers: EditArchivers(session); break;
      case kEditAreas: EditAreas(session); break;
      case kImportRaid: ShowNotInBeta(ui); break;
      case kNodeEditor: EditNodes(session); break;
      case kUplinkEditor: EditUplinks(session); break;
      default: break;
    }
  }
  ui.terminal().Leave();
  Console out;
  out.ClearScreen();
  out.Line("Exit from Ferro's Configuration");
  return 0;
}

void PaintDesktop(Ui& ui) {
  CellScreen& s = ui.screen();
  s.Fill(1, 1, 80, 25, kShade, 15);
  s.Fill(1, 1, 80, 1, ' ', 7);
  s.Fill(1, 2, 80, 2, 205, 1);
  s.Fill(1, 24, 60, 24, 196, 1);
  s.Fill(75, 24, 80, 24, 196, 1);
  s.Put(61, 24, 180, 1);
  s.Put(74, 24, 195, 1);
  s.Write(62, 24, "   Ferro    ", 15);
  s.Fill(1, 25, 80, 25, ' ', 7);
  auto centred = [&](int row, const std::string& text) {
    s.Write(CentredColumn(text.size()), row, text, 112);
  };
  centred(10, "Ferro Configuration");
  centred(11, kCopyrightText);
  centred(12, "Memory Free : " + FormatThousands(MemoryFree()));
  s.Fill(1, 25, 80, 25, ' ', 7);
}

std::string FormatThousands(int64_t value) {
  bool negative = value < 0;
  uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

int64_t MemoryFree() {
  std::string info;
  if (dos::ReadWholeFile("/proc/meminfo", &info) != 0) return 0;
  std::istringstream in(info);
  std::string label;
  int64_t kilobytes = 0;
  std::string unit;
  while (in >> label >> kilobytes >> unit)
    if (label == "MemAvailable:") return kilobytes * 1024;
  return 0;
}

void ShowManual(Ui& ui, std::string_view file, std::string_view installed) {
  std::string text;
  if (dos::ReadWholeFile(file, &text) != 0 &&
      (installed.empty() || dos::ReadWholeFile(installed, &text) != 0)) {
    ShowNotFound(ui, file);
    return;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    lines.push_back(std::move(line));
    start = end + 1;
  }
  BrowseText(ui, std::string(file), lines);
}

void ShowNotFound(Ui& ui, std::string_view file) {
  ShowMessageBox(ui, std::string(kVersionText) + " Sorry ",
                 {"", "", "  Sorry, but " + std::string(file) + " is not found.  ", "", ""});
}

void ShowNotInBeta(Ui& ui) {
  ShowMessageBox(ui, kVersionText,
                 {"", "", "  Sorry, that feature is not present ", "  in the current beta.", "", ""});
}
