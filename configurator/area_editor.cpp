#include "configurator/area_editor.h"

#include <cstdlib>
#include <vector>

#include "config/data_file_names.h"
#include "configurator/data_files.h"
#include "configurator/form.h"
#include "configurator/kit/keys.h"
#include "configurator/kit/pick_list.h"
#include "configurator/list_cycle.h"
#include "tribbs/bbs_access.h"

namespace {

constexpr const char* kPassThroughName = "Pass Through Area";

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The BBS file area's name beside the number: columns 30 to 58 of the form
// window blanked, then the name.
void ShowFileAreaName(Session& session, Form& form, int number) {
  FileAreaRecord record;
  // An area not loaded has told why, and shows without a name.
  if (number >= 1) (void)LoadFileArea(session.bbs, session.ui.console(), number, &record);
  if (number == 0) SetFileAreaName(&record, kPassThroughName);
  form.Note(2, 30, 58, FileAreaName(record), 3);
}

bool EditAreaRecord(Session& session, std::vector<uint8_t>& bytes) {
  Ui& ui = session.ui;
  AreaRecord area = DecodeAreaRecord(bytes.data(), bytes.size());
  SystemConfig config = DecodeSystemConfig(session.area_copy.data(), kSystemConfigSize);
  std::string number = std::to_string(area.BbsAreaNumber);
  std::string use_aka = FormatAddress(area.UseAka);
  std::string from_aka = FormatAddress(area.FromAka);

  Form form("Area Editor", 10, 3, 25);
  const FieldFill shade = FieldFill::kShaded, blank = FieldFill::kBlank;
  form.Text(" Area Name   ", "Name of Area", {20, shade, FieldCase::kUpper}, area.AreaName);
  form.Choice(
      " Area Number ", "Area Number on TriBBS", {4, blank}, [&] { return number; },
      [&] { number = std::to_string(PickBbsFileArea(session, area.AreaName)); });
  form.Choice(
      " Uses AKA    ", "Uses which of your AKAs", {20, blank}, [&] { return use_aka; },
      [&] { use_aka = PickAka(session); });
  form.Address(" From AKA    ", "Which AKA is this area from", {20, shade}, from_aka);
  form.Toggle(" Over Write  ", "Overwrite Existing Files?", 4, area.Overwrite);
  form.Toggle(" Allow List  ", "Allow Listing in Allfix %LIST Command", 4, area.AllowList);
  form.Toggle(" Convert     ", "Convert incoming files to: " + config.ConvertTo, 4, area.Convert);
  form.Action(" Downlinks   ", "Edit Downlinks ", [&] { EditDownlinks(ui, area); });
  form.Reserve(59);
  form.FinishOnF10();
  form.Run(ui, [&] { ShowFileAreaName(session, form, std::atoi(number.c_str())); });

  area.BbsAreaNumber = int16_t(uint16_t(std::strtol(number.c_str(), nullptr, 10)));
  area.UseAka = ParseAddress(use_aka);
  area.FromAka = ParseAddress(from_aka);
  if (area.AreaName.empty()) return false;
  auto out = EncodeAreaRecord(area);
  bytes.assign(out.begin(), out.end());
  return true;
}

std::string AreaEntry(const std::vector<uint8_t>& r) {
  return DecodeAreaRecord(r.data(), r.size()).AreaName;
}

}  // namespace

Status EditAreas(Session& session) {
  Ui& ui = session.ui;
  std::vector<uint8_t> record(kSystemConfigSize, 0);
  Result<bool> read = LoadSingleRecord(kConfigFileName, record);
  if (!read) return read.error();
  if (*read) std::copy(record.begin(), record.end(), session.area_copy.begin());
  SystemConfig config = DecodeSystemConfig(session.area_copy.data(), kSystemConfigSize);
  if (!session.without_tribbs)
    InitBbsAccess(session.bbs, ui.console(), config.BbsPath.substr(0, 80));
  return RunListCycle(session, ListFile{kAreaFileName, "TICAREAS.$$$", kAreaRecordSize, " Areas ",
                                        "   Add New Area", "Area", HintRow::kOnceOnRow23, AreaEntry,
                                        EditAreaRecord, &session.last_area});
}

int PickBbsFileArea(Session& session, const std::string& area_name) {
  Ui& ui = session.ui;
  std::vector<std::string> entries = {"0  Pass Through File Area"};
  if (session.without_tribbs) {
    // No board: pass-through is the only kind of area there is.
    PickResult picked =
        RunPickList(ui, 10, 5, 55, 20, " File areas availible for : " + area_name, entries);
    return picked.position - 1;
  }
  BbsDataFile file(ui.console());
  (void)OpenFileAreas(session.bbs, file);  // a closed file counts -1 below
  int32_t count = FileAreaCount(file);
  if (count < 0) {
    ui.console().Line("Sorry, but the path to TriBBS is invalid");
  } else {
    FileAreaRecord record;
    for (int32_t n = 1; n <= count; ++n) {
      (void)ReadFileArea(file, n, &record);  // a failure is told on the console
      entries.push_back(std::to_string(n) + "  " + FileAreaName(record));
    }
    CloseFileAreas(file);
  }
  PickResult picked =
      RunPickList(ui, 10, 5, 55, 20, " File areas availible for : " + area_name, entries);
  return picked.position - 1;
}

std::string PickAka(Session& session) {
  SystemConfig config = DecodeSystemConfig(session.area_copy.data(), kSystemConfigSize);
  std::vector<std::string> entries = {FormatAddress(config.MainAka)};
  for (const FidoAddress& aka : config.Akas)
    if (!aka.IsEmpty()) entries.push_back(FormatAddress(aka));
  PickResult picked = RunPickList(session.ui, 10, 5, 40, 20, " AKAs availible", entries);
  return TrimRight(entries[size_t(picked.position - 1)]);
}

void EditDownlinks(Ui& ui, AreaRecord& area) {
  int position = 1;
  for (;;) {
    std::vector<std::string> entries;
    for (const FidoAddress& slot : area.Downlinks)
      if (!slot.IsEmpty()) entries.push_back("   " + FormatAddress(slot));
    entries.push_back("   Add New Node");
    if (position > int(entries.size())) position = int(entries.size());

    PickResult picked = RunPickList(ui, 10, 5, 40, 20, " Downlinks ", entries, position);
    position = picked.position;
    bool on_add_new = picked.position == int(entries.size());
    const std::string& text = entries[size_t(picked.position - 1)];

    if (picked.key == key::kEsc) return;
    if (picked.key == key::kEnter && on_add_new) {
      FidoAddress a = ParseAddress(AskNodeAddress(ui));
      if (a.IsEmpty()) continue;  // an address without a zone is no downlink
      bool known = false;
      for (const FidoAddress& slot : area.Downlinks) known = known || SameAddress(slot, a);
      if (known) continue;
      for (FidoAddress& slot : area.Downlinks) {
        if (slot.IsEmpty()) {
          slot = a;
          break;
        }
      }
    } else if (picked.key == key::kAltD && !on_add_new) {
      FidoAddress a = ParseAddress(text);
      for (FidoAddress& slot : area.Downlinks) {
        if (!slot.IsEmpty() && SameAddress(slot, a)) {
          slot.zone = 0;
          break;
        }
      }
    }
  }
}

std::string AskNodeAddress(Ui& ui) {
  std::string address;
  Form form("Node Input", 30, 5, 10);
  form.Address("Node ", "", {20, FieldFill::kShaded}, address);
  form.Prompt(ui);
  return address;
}
