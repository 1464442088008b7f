// The journal directory: one record per accepted TIC whose steps are not
// all done (see journal_record.h), kept in journal files (journal_file.h).
// A run's first record starts a file of its own, written whole under a
// temporary name and renamed into place; the records it begins while that
// file holds any not done with go into the same file, each in one write,
// and each step appends its mark. A record done with goes from its file,
// and the file once nothing in it is left. The next run finishes whatever
// records it finds, oldest first. Its I/O goes through the platform layer
// like every other write, so fault and kill sweeps reach it.
#pragma once

#include <map>
#include <set>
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
  // Opens journal file `file` for appending, a last line cut short cut off.
  [[nodiscard]] Status OpenFile(uint32_t file, const std::string& name);
  // Appends `text` to the open file in one write; a write cut short is
  // taken back, and a file whose end is then not known takes no more
  // records.
  [[nodiscard]] Status AppendToOpen(const std::string& text, const std::string& name);
  // The record's text as the disk holds it (the run's own copy when it
  // has one); a last line cut short is left out.
  [[nodiscard]] Result<std::string> ReadText(const std::string& name);
  // Reads journal file `file` whole and notes what it holds.
  [[nodiscard]] Status ReadFile(uint32_t file);
  // The file that holds record `number` (its own when not known).
  uint32_t FileOf(uint32_t number) const;
  // The run's copy of a record's text, kept while it is what the disk
  // holds; dropped when it cannot be kept.
  void Remember(const std::string& name, std::string text);
  void Forget(const std::string& name);
  void KeepProgress(const std::string& name, const JournalRecord& record);
  [[nodiscard]] Status Resolved();
  // Writes `text` under a temporary name; answers that host path.
  [[nodiscard]] Result<std::string> WriteTemporary(const std::string& text,
                                                   const std::string& name);
  // Replaces journal file `file` by what it holds, record `number`'s lines
  // taken out and `rebuilt` put in their place, in one rename.
  [[nodiscard]] Status RewriteWith(uint32_t file, uint32_t number, const std::string& rebuilt,
                                   const std::string& name);
  // Record `number` is done with in its file: the file goes when nothing
  // else in it is left, else the record's done-with line is added.
  [[nodiscard]] Status DoneWith(uint32_t number, const std::string& name);
  void CloseOpen();

  std::string directory_;
  std::string host_directory_;  // resolved once, ending with "/"
  JournalSync sync_;
  bool opened_ = false;  // Open() was called: this store writes
  uint32_t next_number_ = 1;
  // Where each record known to this run is, and the records not done with
  // in each file.
  std::map<uint32_t, uint32_t> file_of_;
  std::map<uint32_t, std::set<uint32_t>> live_in_;
  // The file this run's records go into; 0 when the next starts one.
  uint32_t run_file_ = 0;
  // The journal file kept open for appending, and its length as our
  // writes left it (-1 when not known).
  uint32_t open_number_ = 0;
  dos::DosFile open_file_;
  int64_t open_size_ = -1;
  // Files whose last line was cut short: the length of their whole lines,
  // cut to before the next line is added.
  std::map<uint32_t, uint64_t> cut_;
  // The records of the file read last, by number: a run that finishes the
  // records of an earlier run reads each file once.
  uint32_t read_file_ = 0;
  std::map<uint32_t, std::string> read_records_;
  // Its last line when cut short, and whose it is: part of the text a
  // record is set aside with.
  std::string read_cut_line_;
  uint32_t read_cut_owner_ = 0;
  // The text of each record as this run wrote or read it (every write to
  // a record goes through here, and the run lock keeps other runs out), so
  // that a record's state is known without reading it again. Bounded: a
  // record not kept is read from the disk.
  std::map<std::string, std::string> known_;
  size_t known_bytes_ = 0;
  // What tells whether each record is finished (ProgressOf), kept from its
  // beginning or reading through its marks: a hub asks for every record
  // at its delivery.
  std::map<std::string, JournalRecord> progress_;
};
