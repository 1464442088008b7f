#include "core/import_tally.h"

#include "core/run_context.h"

void AddImport(RunContext& ctx, uint16_t area_number, uint16_t n) {
  for (ImportEntry& e : ctx.import_tally) {
    if (e.area_number == area_number) {
      e.count = uint16_t(e.count + n);
      return;
    }
  }
  ctx.import_tally.push_back(ImportEntry{area_number, n});
}

void ClearImports(RunContext& ctx) { ctx.import_tally.clear(); }
