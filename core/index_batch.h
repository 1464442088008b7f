// The file-index entries of one run, gathered per index file, so that each
// index is rewritten once for many imports instead of once per import. An
// import's index step stays unfinished in the journal until the rewrite
// that holds its entry is renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PendingIndexEntry {
  std::string name;          // as the index gets it: the listing name
  std::string journal_name;  // the record whose index step it is; empty for none
  std::string tic_name;      // the received TIC, for the log
  // The index step is the record's last: once written, the record goes.
  bool last_step = false;
};

struct PendingIndex {
  std::string index_file;  // as the file area names it
  int32_t bbs_area_number = 0;
  std::vector<PendingIndexEntry> entries;  // in the order the imports added them
};

struct IndexBatch {
  // Past this many entries the run writes what it has gathered before it
  // takes the next TIC, so that a long run keeps little waiting.
  static constexpr size_t kBound = 1000;

  std::vector<PendingIndex> indexes;  // in order of first use
  size_t count = 0;

  bool Due() const { return count >= kBound; }
  bool Empty() const { return count == 0; }

  // The index of that name, made when it is new. Names that differ only
  // in case are one file on the DOS side, and one index here.
  PendingIndex& For(const std::string& index_file, int32_t bbs_area_number);

  void Add(PendingIndex& index, PendingIndexEntry entry) {
    index.entries.push_back(std::move(entry));
    ++count;
  }

  // The entry that record's index step just added is its last step.
  void MarkLastStep(const std::string& journal_name);

  void Clear() {
    indexes.clear();
    count = 0;
  }
};
