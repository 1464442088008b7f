// The journal directory: one record per accepted TIC whose steps are not
// all done (see journal_record.h). A record is written whole under a
// temporary name and renamed into place, then each step appends its mark;
// the record is removed once everything is done. The next run finishes
// whatever records it finds, oldest first. Its I/O goes through the
// platform layer like every other write, so fault and kill sweeps reach it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/journal_record.h"
#include "platform/file_system.h"
#include "platform/result.h"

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
  // A record that cannot be read fails with its DOS error as the code; one
  // whose contents do not read, with code 0 (its text in *text when given).
  [[nodiscard]] Result<JournalRecord> Load(const std::string& name, std::string* text = nullptr);
  // Opens the record for its marks, so that a step is started only when
  // its mark can be written.
  [[nodiscard]] Status Writable(const std::string& name);

  // A record whose contents do not read: `text`, as read, is kept under
  // the same number with the extension .BAD; then the record is replaced
  // by `rebuilt` (header and marks) when given, or removed. Each half may
  // be done again after a kill. Answers the name kept.
  [[nodiscard]] Result<std::string> SetAside(const std::string& name, const std::string& text,
                                             const JournalRecord* rebuilt);
  // The records set aside, by name.
  [[nodiscard]] std::vector<std::string> SetAsideBefore();

  // Writes a new record, with the marks of what it holds done already;
  // answers its name.
  [[nodiscard]] Result<std::string> Begin(const JournalRecord& record);
  // Appends mark lines (see journal_record.h) to the record, in one write.
  [[nodiscard]] Status Mark(const std::string& name, const std::string& lines);
  // Removes the record: nothing is left to do for its TIC.
  [[nodiscard]] Status Finish(const std::string& name);
  // Whether every step and downlink of the record would be done once
  // `lines` were appended to it, without appending them: a record that is
  // then finished may go without its last marks.
  [[nodiscard]] Result<bool> FinishedWith(const std::string& name, const std::string& lines);

  const std::string& directory() const { return directory_; }

 private:
  [[nodiscard]] Status OpenForMarks(const std::string& name);
  // The record's text as the disk holds it (the run's own copy when it
  // has one); a last line cut short is left out and noted for the marks.
  [[nodiscard]] Result<std::string> ReadText(const std::string& name);
  // The run's copy of a record's text, kept while it is what the disk
  // holds; dropped when it cannot be kept.
  void Remember(const std::string& name, std::string text);
  void Forget(const std::string& name);
  [[nodiscard]] Status Resolved();
  // Writes `text` under a temporary name; answers that host path.
  [[nodiscard]] Result<std::string> WriteTemporary(const std::string& text,
                                                   const std::string& name);

  std::string directory_;
  std::string host_directory_;  // resolved once, ending with "/"
  JournalSync sync_;
  uint32_t next_number_ = 1;
  // The record marks go to, kept open from Begin (or the first mark) to
  // Finish: one write per mark.
  std::string open_name_;
  dos::DosFile open_file_;
  // Its length as our writes left it, so that a mark needs no look at it
  // to take back a write cut short; -1 when not known.
  int64_t open_size_ = -1;
  // A record loaded with its last mark cut short (a write that stopped),
  // and the length of what reads: the next mark is written after that, not
  // onto the cut line.
  std::string cut_name_;
  uint64_t cut_length_ = 0;
  // The text of each record as this run wrote or read it (every write to
  // a record goes through here, and the run lock keeps other runs out), so
  // that a record's state is known without reading it again. Bounded: a
  // record not kept is read from the disk.
  std::map<std::string, std::string> known_;
  size_t known_bytes_ = 0;
};
