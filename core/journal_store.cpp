#include "core/journal_store.h"

#include <algorithm>

#include "common/text.h"
#include "core/journal_file.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exact_entry.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"

namespace {

constexpr const char* kRecordExtension = ".JNL";
constexpr const char* kSetAsideExtension = ".BAD";

// "00000042.JNL" -> 42; 0 for any other name.
uint32_t RecordNumber(std::string_view name, std::string_view extension = kRecordExtension) {
  if (name.size() != 12 || !dos::EqualNoCase(name.substr(8), extension)) return 0;
  uint32_t n = 0;
  return ParseDecimal(name.substr(0, 8), 99999999, &n) ? n : 0;
}

std::string RecordName(uint32_t number) {
  std::string digits = std::to_string(number);
  return std::string(8 - std::min<size_t>(8, digits.size()), '0') + digits + kRecordExtension;
}

// The store's words over a platform failure: "journal record
// 00000042.JNL: DOS error 101", as the console and log lines show it.
Failure StoreFailure(const Failure& failed, const std::string& what, const std::string& name) {
  return Reworded(failed, "journal " + what + " " + name + ": DOS error " +
                              std::to_string(dos::Number(failed.dos_error)));
}

// What the run keeps of record texts at most: a record past it is read
// again when its state is asked for.
constexpr size_t kMostKnownBytes = size_t(256) << 10;

// A journal file takes the run's next record while it is shorter than
// this; past it, the next record starts a file of its own. A run that
// finishes an earlier run's records then reads files of this size.
constexpr int64_t kMostFileBytes = int64_t(256) << 10;

}  // namespace

Status JournalStore::Open() {
  opened_ = true;
  Result<uint8_t> attributes = dos::GetAttributes(directory_);
  if (attributes && (*attributes & dos::kAttrDirectory)) return Resolved();
  if (attributes)
    return Fail(dos::kAccessDenied, "the journal " + directory_ + " is not a directory");
  std::string dir = directory_;
  while (dir.size() > 1 && dos::IsSeparator(dir.back())) dir.pop_back();
  if (Status made = dos::MakeDirectory(dir); !made)
    return StoreFailure(made.error(), "directory", directory_);
  return Resolved();
}

Status JournalStore::Resolved() {
  // Records are named by the store itself, so after the directory every
  // name is taken as spelt: no search for another spelling.
  dos::HostPath host = dos::ResolveHostPath(directory_);
  if (host.error != dos::kOk)
    return StoreFailure(dos::DosFailure(host.error, directory_), "directory", directory_);
  host_directory_ = host.path;
  if (host_directory_.empty() || host_directory_.back() != '/') host_directory_ += '/';
  return {};
}

Result<std::vector<std::string>> JournalStore::Pending() {
  Result<std::vector<dos::DirEntry>> found =
      dos::FindFiles(directory_ + "*.JNL", dos::kAttrReadOnly, dos::SearchOrder::kByName);
  if (!found)
    return StoreFailure(dos::DosFailure(found.dos_error(), directory_), "directory", directory_);
  std::vector<uint32_t> numbers;
  for (const dos::DirEntry& e : *found) {
    const uint32_t file = RecordNumber(e.name);
    if (file == 0) continue;
    next_number_ = std::max(next_number_, file + 1);
    if (!ReadFile(file)) {
      numbers.push_back(file);  // its reading says why, when it is loaded
      continue;
    }
    const std::set<uint32_t>& live = live_in_[file];
    // A file whose records are all done with was left by a run stopped
    // before it could remove it: a store that writes removes it now.
    if (live.empty()) {
      if (opened_) (void)dos::DeleteFile(directory_ + e.name);
      continue;
    }
    numbers.insert(numbers.end(), live.begin(), live.end());
  }
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> names;
  names.reserve(numbers.size());
  for (uint32_t n : numbers) names.push_back(RecordName(n));
  // A record set aside keeps its number: a new one never takes it.
  for (const std::string& name : SetAsideBefore())
    next_number_ = std::max(next_number_, RecordNumber(name, kSetAsideExtension) + 1);
  return names;
}

std::vector<std::string> JournalStore::SetAsideBefore() {
  std::vector<std::string> names;
  for (const dos::DirEntry& e :
       dos::FindFilesOrNone(directory_ + "*.BAD", dos::kAttrReadOnly, dos::SearchOrder::kByName))
    if (RecordNumber(e.name, kSetAsideExtension) != 0) names.push_back(e.name);
  return names;
}

uint32_t JournalStore::FileOf(uint32_t number) const {
  auto it = file_of_.find(number);
  return it == file_of_.end() ? number : it->second;
}

Status JournalStore::ReadFile(uint32_t file) {
  const std::string name = RecordName(file);
  Result<std::string> read = dos::ReadWholeFile(directory_ + name);
  if (!read) return StoreFailure(read.error(), "record", name);
  JournalFileContents contents = SplitJournalFile(file, *read);
  if (contents.whole_length != read->size())
    cut_[file] = contents.whole_length;
  else
    cut_.erase(file);
  next_number_ = std::max(next_number_, contents.highest_number + 1);
  std::set<uint32_t>& live = live_in_[file];
  live.clear();
  read_file_ = file;
  read_records_.clear();
  read_cut_line_ = std::move(contents.cut_line);
  read_cut_owner_ = contents.cut_owner;
  for (JournalFileRecord& r : contents.records) {
    file_of_[r.number] = file;
    live.insert(r.number);
    read_records_[r.number] = std::move(r.text);
  }
  return {};
}

Result<std::string> JournalStore::ReadText(const std::string& name) {
  if (auto known = known_.find(name); known != known_.end()) return known->second;
  const uint32_t number = RecordNumber(name);
  const uint32_t file = FileOf(number);
  if (read_file_ != file || !read_records_.count(number)) {
    if (Status read = ReadFile(file); !read) return read.error();
  }
  auto it = read_records_.find(number);
  if (it == read_records_.end())
    return StoreFailure(dos::DosFailure(dos::kFileNotFound, directory_ + name), "record", name);
  return it->second;
}

void JournalStore::Remember(const std::string& name, std::string text) {
  Forget(name);
  if (known_bytes_ + text.size() > kMostKnownBytes) return;
  known_bytes_ += text.size();
  known_.emplace(name, std::move(text));
}

void JournalStore::Forget(const std::string& name) {
  if (auto known = known_.find(name); known != known_.end()) {
    known_bytes_ -= known->second.size();
    known_.erase(known);
  }
}

void JournalStore::KeepProgress(const std::string& name, const JournalRecord& record) {
  // Bounded like the texts: past it, a record's state is read from its text.
  constexpr size_t kMostProgress = 4096;
  if (progress_.size() < kMostProgress || progress_.count(name))
    progress_.insert_or_assign(name, ProgressOf(record));
}

Result<JournalRecord> JournalStore::Load(const std::string& name, std::string* text_out) {
  Result<std::string> read = ReadText(name);
  if (!read) return read.error();
  std::string& text = *read;
  Result<JournalRecord> record = DecodeJournalRecord(text);
  if (!record) {
    Forget(name);
    progress_.erase(name);
    if (text_out) {
      *text_out = std::move(text);
      // As it was read: with its last line cut short, when it has one.
      const uint32_t number = RecordNumber(name);
      if (read_file_ == FileOf(number) && read_cut_owner_ == number) *text_out += read_cut_line_;
    }
    return Fail("journal record " + name + ": " + record.error().text);
  }
  if (!known_.count(name)) Remember(name, std::move(text));
  if (!progress_.count(name)) KeepProgress(name, *record);
  return record;
}

Result<bool> JournalStore::FinishedWith(const std::string& name, const std::string& lines) {
  if (auto kept = progress_.find(name); kept != progress_.end()) {
    JournalRecord with = kept->second;
    if (Status marked = ApplyJournalMarks(lines, &with); !marked)
      return Fail("journal record " + name + ": " + marked.error().text);
    return with.Finished();
  }
  Result<std::string> read = ReadText(name);
  if (!read) return read.error();
  std::string& text = *read;
  text += lines;
  Result<bool> finished = JournalRecordFinished(text);
  if (!finished) return Fail("journal record " + name + ": " + finished.error().text);
  return finished;
}

Status JournalStore::Writable(const std::string& name) {
  return OpenFile(FileOf(RecordNumber(name)), name);
}

void JournalStore::CloseOpen() {
  (void)open_file_.Close();
  open_number_ = 0;
  open_size_ = -1;
}

Status JournalStore::OpenFile(uint32_t file, const std::string& name) {
  if (open_number_ == file && open_file_.IsOpen()) return {};
  CloseOpen();
  if (Status e = open_file_.Open(directory_ + RecordName(file), dos::OpenMode::kAppend); !e)
    return StoreFailure(e.error(), "record", name);
  open_number_ = file;
  if (auto cut = cut_.find(file); cut != cut_.end()) {
    // The cut line goes, so that the next line starts a line of its own.
    if (Status e = open_file_.Truncate(cut->second); !e) {
      CloseOpen();
      return StoreFailure(e.error(), "record", name);
    }
    open_size_ = int64_t(cut->second);
    cut_.erase(cut);
    if (read_file_ == file) read_cut_line_.clear();
  }
  return {};
}

Status JournalStore::AppendToOpen(const std::string& text, const std::string& name) {
  uint64_t before = open_size_ >= 0 ? uint64_t(open_size_) : 0;
  bool sized = open_size_ >= 0;
  if (!sized) {
    Result<uint64_t> size = open_file_.Size();
    if (size) before = *size;
    sized = size.ok();
  }
  Status e = open_file_.Write(text);
  if (e && sync_ == JournalSync::kYes) e = open_file_.Sync();
  if (!e) {
    // A write cut short is taken back, so that a later line does not
    // follow half a line. A file whose end is not known then is read
    // again before its next line, and takes no more new records.
    const uint32_t file = open_number_;
    if (sized && open_file_.Truncate(before).ok()) {
      open_size_ = int64_t(before);
    } else {
      CloseOpen();
      if (read_file_ == file) read_file_ = 0;
      if (run_file_ == file) run_file_ = 0;
      if (sized) cut_[file] = before;
    }
    return StoreFailure(e.error(), "record", name);
  }
  open_size_ = sized ? int64_t(before + text.size()) : -1;
  return {};
}

Result<std::string> JournalStore::WriteTemporary(const std::string& text, const std::string& name) {
  if (host_directory_.empty()) {
    TRY(Resolved());
  }
  // A temporary of the usual kind, so a killed run's leftover is cleared
  // at the next start.
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(host_directory_, "~ferro", ".tmp");
  if (!made) return StoreFailure(made.error(), "record", name);
  dos::DosFile& file = made->file;
  const std::string temp = file.host_path();
  Status e = file.Write(text);
  if (e && sync_ == JournalSync::kYes) e = file.Sync();
  if (Status closed = file.Close(); e) e = closed;
  if (!e) {
    (void)dos::ExactDelete(temp);
    return StoreFailure(e.error(), "record", name);
  }
  return temp;
}

Status JournalStore::RewriteWith(uint32_t file, uint32_t number, const std::string& rebuilt,
                                 const std::string& name) {
  const std::string file_name = RecordName(file);
  Result<std::string> read = dos::ReadWholeFile(directory_ + file_name);
  if (!read) return StoreFailure(read.error(), "record", name);
  const std::string text =
      JournalFileWithout(file, *read, number) + JournalFileLines(file, number, rebuilt);
  Result<std::string> whole = WriteTemporary(text, name);
  if (!whole) return whole.error();
  // In place of the old one, in one rename: there is always one of them.
  const std::string temp_name = whole->substr(host_directory_.size());
  if (Status moved =
          dos::MoveByRename(directory_ + temp_name, directory_ + file_name, dos::Replace::kYes);
      !moved) {
    (void)dos::ExactDelete(*whole);
    return StoreFailure(moved.error(), "record", name);
  }
  if (sync_ == JournalSync::kYes) {
    if (Status synced = dos::SyncDirectory(directory_); !synced)
      return StoreFailure(synced.error(), "directory", directory_);
  }
  cut_.erase(file);
  return {};
}

Result<std::string> JournalStore::SetAside(const std::string& name, const std::string& text,
                                           const JournalRecord* rebuilt) {
  Forget(name);
  progress_.erase(name);
  const uint32_t number = RecordNumber(name);
  const uint32_t file = FileOf(number);
  if (open_number_ == file) CloseOpen();
  if (read_file_ == file) read_file_ = 0;
  const std::string kept = name.substr(0, 8) + kSetAsideExtension;
  Result<std::string> copy = WriteTemporary(text, kept);
  if (!copy) return copy.error();
  // Kept by a run stopped after this half: that copy stays.
  Status e = dos::ExactRenameNoReplace(*copy, host_directory_ + kept);
  if (e.dos_error() == dos::kFileExists) {
    (void)dos::ExactDelete(*copy);
    e = {};
  }
  if (!e) {
    (void)dos::ExactDelete(*copy);
    return StoreFailure(e.error(), "record", kept);
  }
  if (!rebuilt) {
    // Done with, as a finished record is; a file already gone is too.
    Status gone = DoneWith(number, name);
    if (!gone && gone.dos_error() != dos::kFileNotFound) return gone.error();
    return kept;
  }
  TRY(RewriteWith(file, number, EncodeJournalHeader(*rebuilt) + EncodeJournalMarks(*rebuilt),
                  name));
  return kept;
}

Result<std::string> JournalStore::Begin(const JournalRecord& record) {
  if (next_number_ == 1) {
    Result<std::vector<std::string>> pending = Pending();  // numbers go on from the last one
    if (!pending) return pending.error();
  }
  if (host_directory_.empty()) {
    TRY(Resolved());
  }
  const uint32_t number = next_number_++;
  const std::string name = RecordName(number);
  std::string encoded = EncodeJournalRecord(record);
  // Into the run's file while it holds a record not done with: one write,
  // and no file made.
  if (run_file_ != 0 && !live_in_[run_file_].empty() && OpenFile(run_file_, name)) {
    if (open_size_ < 0) {
      Result<uint64_t> size = open_file_.Size();
      if (size) open_size_ = int64_t(*size);
    }
    if (open_size_ >= 0 && open_size_ < kMostFileBytes) {
      TRY(AppendToOpen(JournalFileLines(run_file_, number, encoded), name));
      file_of_[number] = run_file_;
      live_in_[run_file_].insert(number);
      Remember(name, std::move(encoded));
      KeepProgress(name, record);
      return name;
    }
  }
  CloseOpen();
  run_file_ = 0;
  // A temporary of the usual kind: its name is cleared at the next start
  // when a killed run leaves it, and, free again once renamed, it is taken
  // by the next file, so the journal sees one name over and over.
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(host_directory_, "~ferro", ".tmp");
  Status e = made ? Status() : Status(made.error());
  std::string temp;
  if (made) {
    temp = made->file.host_path();
    open_file_ = std::move(made->file);
  }
  if (e) e = open_file_.Write(encoded);
  if (e && sync_ == JournalSync::kYes) e = open_file_.Sync();
  // Renamed while open: the next lines go on through the same handle.
  if (e) e = dos::ExactRenameNoReplace(temp, host_directory_ + name);
  if (!e) {
    CloseOpen();
    if (!temp.empty()) (void)dos::ExactDelete(temp);
    return StoreFailure(e.error(), "record", name);
  }
  if (sync_ == JournalSync::kYes) {
    if (Status synced = dos::SyncDirectory(directory_); !synced) {
      CloseOpen();
      return StoreFailure(synced.error(), "directory", directory_);
    }
  }
  open_number_ = number;
  open_size_ = int64_t(encoded.size());
  run_file_ = number;
  file_of_[number] = number;
  live_in_[number] = {number};
  Remember(name, std::move(encoded));
  KeepProgress(name, record);
  return name;
}

Status JournalStore::Mark(const std::string& name, const std::string& lines) {
  const uint32_t number = RecordNumber(name);
  const uint32_t file = FileOf(number);
  Status written = OpenFile(file, name);
  if (written) written = AppendToOpen(JournalFileLines(file, number, lines), name);
  if (!written) {
    Forget(name);
    progress_.erase(name);
    return written;
  }
  if (auto known = known_.find(name); known != known_.end()) {
    if (known_bytes_ + lines.size() > kMostKnownBytes) {
      Forget(name);
    } else {
      known->second += lines;
      known_bytes_ += lines.size();
    }
  }
  if (read_file_ == file)
    if (auto it = read_records_.find(number); it != read_records_.end()) it->second += lines;
  if (auto kept = progress_.find(name); kept != progress_.end())
    if (!ApplyJournalMarks(lines, &kept->second)) progress_.erase(kept);
  return {};
}

Status JournalStore::DoneWith(uint32_t number, const std::string& name) {
  const uint32_t file = FileOf(number);
  auto live = live_in_.find(file);
  const bool others =
      live != live_in_.end() && std::any_of(live->second.begin(), live->second.end(),
                                            [&](uint32_t n) { return n != number; });
  if (others) {
    TRY(OpenFile(file, name));
    TRY(AppendToOpen(DoneWithLine(number), name));
    live->second.erase(number);
    file_of_.erase(number);
    if (read_file_ == file) read_records_.erase(number);
    return {};
  }
  if (open_number_ == file) CloseOpen();
  const std::string file_name = RecordName(file);
  Status e = host_directory_.empty() ? dos::DeleteFile(directory_ + file_name)
                                     : dos::ExactDelete(host_directory_ + file_name);
  if (!e) return StoreFailure(e.error(), "record", name);
  live_in_.erase(file);
  file_of_.erase(number);
  cut_.erase(file);
  if (run_file_ == file) run_file_ = 0;
  if (read_file_ == file) read_file_ = 0;
  return {};
}

Status JournalStore::Finish(const std::string& name) {
  Forget(name);
  progress_.erase(name);
  return DoneWith(RecordNumber(name), name);
}
