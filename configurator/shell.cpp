#include "configurator/shell.h"

#include <cstddef>
#include <sstream>
#include <utility>
#include <vector>

#include "common/version.h"
#include "configurator/archiver_editor.h"
#include "configurator/area_editor.h"
#include "configurator/kit/browser.h"
#include "configurator/kit/message_box.h"
#include "configurator/node_editors.h"
#include "configurator/system_editors.h"
#include "platform/file_system.h"
#include "platform/installation.h"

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

// The section of FERRO.DOC that tells about what a menu item opens.
const char* SectionOf(int choice) {
  switch (choice) {
    case kBbsOptions:
      return "4.1";
    case kTicMailOptions:
      return "4.2";
    case kAkas:
      return "4.3";
    case kArchivers:
      return "4.4";
    case kEditAreas:
      return "4.5";
    case kNodeEditor:
    case kUplinkEditor:
      return "4.6";
    default:
      return "4";
  }
}

// The number of a heading line (" 4.1 System > BBS Options" is 4.1,
// " 4. ferrocfg" is 4), or empty for any other line.
std::string HeadingNumber(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || start > 2) return {};
  size_t end = line.find_first_not_of("0123456789.", start);
  if (end == start || end == std::string::npos || line[end] != ' ') return {};
  std::string number = line.substr(start, end - start);
  if (!(number[0] >= '0' && number[0] <= '9')) return {};
  if (number.back() == '.') number.pop_back();
  return number;
}

bool IsRule(const std::string& line) {
  return line.size() >= 10 &&
         (line.compare(0, 10, "==========") == 0 || line.compare(0, 10, "----------") == 0);
}

// Lines `first` to before `end` of the manual: the section `number` with
// its subsections, from the rule above its heading. Both 0 when the
// manual has no such section.
std::pair<size_t, size_t> FindSection(const std::vector<std::string>& lines,
                                      const std::string& number) {
  size_t first = 0;
  bool found = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!IsRule(lines[i - 1])) continue;
    std::string heading = HeadingNumber(lines[i]);
    if (heading.empty()) continue;
    if (!found) {
      if (heading == number) first = i - 1, found = true;
    } else if (heading.rfind(number + ".", 0) != 0) {
      return {first, i - 1};
    }
  }
  return found ? std::pair{first, lines.size()} : std::pair{size_t(0), size_t(0)};
}

// The manual's lines, as ShowManual finds them; false when there is none.
bool ReadManual(std::string_view file, std::string_view installed,
                std::vector<std::string>* lines) {
  Result<std::string> read = dos::ReadWholeFile(file);
  if (!read && !installed.empty()) read = dos::ReadWholeFile(installed);
  if (!read) return false;
  const std::string& text = *read;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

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
  ui.SetHelpViewer([&ui](const std::string& topic) {
    ShowManualSection(ui, topic, "FERRO.DOC", dos::InstalledManualPath());
  });
  HelpTopic menus(ui, SectionOf(0));
  Status done;
  for (;;) {
    PaintDesktop(ui);
    session.menu.Draw(ui.screen());
    int choice = session.menu.Activate(ui, /*enter_queued=*/true);
    if (choice == kExit || choice == 0) break;
    HelpTopic topic(ui, SectionOf(choice));
    switch (choice) {
      case kReadManual:
        ShowManual(ui, "FERRO.DOC", dos::InstalledManualPath());
        break;
      case kBbsOptions:
        done = EditBbsOptions(session);
        break;
      case kTicMailOptions:
        done = EditTicMailOptions(session);
        break;
      case kAkas:
        done = EditAkas(session);
        break;
      case kArchivers:
        done = EditArchivers(session);
        break;
      case kEditAreas:
        done = EditAreas(session);
        break;
      case kImportRaid:
        ShowNotInBeta(ui);
        break;
      case kNodeEditor:
        done = EditNodes(session);
        break;
      case kUplinkEditor:
        done = EditUplinks(session);
        break;
      default:
        break;
    }
    if (!done) break;
  }
  ui.terminal().Leave();
  Console out;
  if (!done) {
    // A data file that cannot be read or written ends the editor: one line
    // naming it, and the DOS error as the exit code.
    out.SetFailureHandler([](dos::DosError) {});
    out.Line("ferrocfg: " + done.error().text + ", ferrocfg ended");
    int code = dos::Number(done.error().dos_error);
    return code > 0 && code < 256 ? code : 1;
  }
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
  Result<std::string> info = dos::ReadWholeFile("/proc/meminfo");
  if (!info) return 0;
  std::istringstream in(*info);
  std::string label;
  int64_t kilobytes = 0;
  std::string unit;
  while (in >> label >> kilobytes >> unit)
    if (label == "MemAvailable:") return kilobytes * 1024;
  return 0;
}

void ShowManual(Ui& ui, std::string_view file, std::string_view installed) {
  std::vector<std::string> lines;
  if (!ReadManual(file, installed, &lines)) {
    ShowNotFound(ui, file);
    return;
  }
  BrowseText(ui, std::string(file), lines);
}

void ShowManualSection(Ui& ui, const std::string& number, std::string_view file,
                       std::string_view installed) {
  std::vector<std::string> lines;
  if (!ReadManual(file, installed, &lines)) {
    ShowNotFound(ui, file);
    return;
  }
  auto [first, end] = FindSection(lines, number);
  if (first == end) {  // a manual of the sysop's own, without that section
    BrowseText(ui, std::string(file), lines);
    return;
  }
  std::string title = std::string(file);
  std::string heading = lines[first + 1];
  title += " - " + heading.substr(heading.find_first_not_of(' '));
  BrowseText(ui, title,
             std::vector<std::string>(lines.begin() + std::ptrdiff_t(first),
                                      lines.begin() + std::ptrdiff_t(end)));
}

void ShowNotFound(Ui& ui, std::string_view file) {
  ShowMessageBox(ui, std::string(kVersionText) + " Sorry ",
                 {"", "", "  Sorry, but " + std::string(file) + " is not found.  ", "", ""});
}

void ShowNotInBeta(Ui& ui) {
  ShowMessageBox(
      ui, kVersionText,
      {"", "", "  Sorry, that feature is not present ", "  in the current beta.", "", ""});
}
