#include "configurator/list_cycle.h"

#include "configurator/data_files.h"
#include "configurator/kit/keys.h"
#include "configurator/kit/pick_list.h"

namespace {

void WriteHint(Ui& ui, int row, const char* one) {
  std::string hint = ListHint(one);
  ui.screen().Write(CentredColumn(hint.size()), row, hint, 7);
}

}  // namespace

std::string ListHint(const char* one) {
  return std::string("<F10> to Finish  <ALT-D> Delete ") + one;
}

Status RunListCycle(Session& session, const ListFile& list) {
  Ui& ui = session.ui;
  if (list.hint == HintRow::kOnceOnRow23) WriteHint(ui, 23, list.one);
  for (;;) {
    if (list.hint == HintRow::kEveryTimeOnRow25) WriteHint(ui, 25, list.one);
    auto records = LoadListRecords(list.file, list.record_size);
    if (!records) return records.error();
    std::vector<std::string> entries;
    for (const auto& r : *records) entries.push_back("   " + list.entry(r));
    entries.push_back(list.add_new);

    int start = list.remembered ? *list.remembered + 1 : 1;
    PickResult picked = RunPickList(ui, 10, 5, 40, 20, list.title, entries, start);
    if (list.remembered) *list.remembered = picked.position - 1;
    size_t p = size_t(picked.position - 1);

    if (picked.key == key::kF10 || picked.key == key::kEsc) return {};
    if (picked.key == key::kAltD) {
      TRY(DeleteListRecord(list.file, list.temp, list.record_size, p));
      continue;
    }
    if (picked.key != key::kEnter) continue;

    // The file is read again: what the list showed may have changed.
    std::vector<uint8_t> record(list.record_size, 0);
    auto now = LoadListRecords(list.file, list.record_size);
    if (!now) return now.error();
    if (p < now->size()) record = (*now)[p];
    if (list.edit(session, record)) {
      TRY(SaveListRecord(list.file, p, record));
    }
  }
}
