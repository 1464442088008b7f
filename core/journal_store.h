// The journal directory: one record per accepted TIC whose steps are not
// all done (see journal_record.h). A record is written whole under a
// temporary name and renamed into place, then each step appends its mark;
// the record is removed once everything is done. The next run finishes
// whatever records it finds, oldest first. Its I/O goes through the
// platform layer like every other write, so fault and kill sweeps reach it.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/result.h"
#include "core/journal_record.h"

// Whether each record and mark is forced to the disk (fsync), so that it
// survives a power loss and not only a killed run.
enum class JournalSync { kNo, kYes };

class JournalStore {
 public:
  // `directory` in DOS or host form, ending with a separator.
  JournalStore(std::string directory, JournalSync sync)
      : directory_(std::move(directory)), sync_(sync) {}

  // Makes the directory when it is missing.
  [[nodiscard]] Status Open();

  // The names of the records there, oldest first.
  [[nodiscard]] Result<std::vector<std::string>> Pending();
  [[nodiscard]] Result<JournalRecord> Load(const std::string& name);

  // Writes a new record, with the marks of what it holds done already;
  // answers its name.
  [[nodiscard]] Result<std::string> Begin(const JournalRecord& record);
  // Appends mark lines (see journal_record.h) to the record, in one write.
  [[nodiscard]] Status Mark(const std::string& name, const std::string& lines);
  // Removes the record: nothing is left to do for its TIC.
  [[nodiscard]] Status Finish(const std::string& name);

  const std::string& directory() const { return directory_; }

 private:
  [[nodiscard]] Status OpenForMarks(const std::string& name);
  [[nodiscard]] Status Resolved();

  std::string directory_;
  std::string host_directory_;  // resolved once, ending with "/"
  JournalSync sync_;
  uint32_t next_number_ = 1;
  // The record marks go to, kept open from Begin (or the first mark) to
  // Finish: one write per mark.
  std::string open_name_;
  dos::DosFile open_file_;
};
