#include "core/index_batch.h"

#include "platform/dos_name.h"

PendingIndex& IndexBatch::For(const std::string& index_file, int32_t bbs_area_number) {
  for (PendingIndex& index : indexes)
    if (dos::EqualNoCase(index.index_file, index_file)) return index;
  indexes.push_back({index_file, bbs_area_number, {}});
  return indexes.back();
}

void IndexBatch::MarkLastStep(const std::string& journal_name) {
  // The step was the last one its index was given.
  for (PendingIndex& index : indexes)
    if (!index.entries.empty() && index.entries.back().journal_name == journal_name)
      index.entries.back().last_step = true;
}
