#include "core/import_tally.h"

#include "core/run_context.h"

void AddImport(RunState& run, uint16_t area_number, uint16_t n) {
  for (ImportEntry& e : run.import_tally) {
    if (e.area_number == area_number) {
      e.count = uint16_t(e.count + n);
      return;
    }
  }
  run.import_tally.push_back(ImportEntry{area_number, n});
}

void ClearImports(RunState& run) { run.import_tally.clear(); }
