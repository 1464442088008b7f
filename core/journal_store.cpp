#include "core/journal_store.h"

#include <algorithm>

#include "common/text.h"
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

}  // namespace

Status JournalStore::Open() {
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
  std::vector<std::pair<uint32_t, std::string>> numbered;
  for (const dos::DirEntry& e : *found) {
    if (uint32_t n = RecordNumber(e.name)) numbered.emplace_back(n, e.name);
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> names;
  for (const auto& [n, name] : numbered) {
    names.push_back(name);
    next_number_ = std::max(next_number_, n + 1);
  }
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

Result<std::string> JournalStore::ReadText(const std::string& name) {
  if (auto known = known_.find(name); known != known_.end()) return known->second;
  Result<std::string> read = dos::ReadWholeFile(directory_ + name);
  if (!read) return StoreFailure(read.error(), "record", name);
  const std::string& text = *read;
  if (!text.empty() && text.back() != '\n') {
    cut_name_ = name;
    cut_length_ = text.rfind('\n') + 1;
  } else if (cut_name_ == name) {
    cut_name_.clear();
  }
  return read;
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

Result<JournalRecord> JournalStore::Load(const std::string& name, std::string* text_out) {
  Result<std::string> read = ReadText(name);
  if (!read) return read.error();
  std::string& text = *read;
  Result<JournalRecord> record = DecodeJournalRecord(text);
  if (!record) {
    Forget(name);
    if (text_out) *text_out = std::move(text);
    return Fail("journal record " + name + ": " + record.error().text);
  }
  // A record with a cut line is truncated by its next mark: not kept
  // until then.
  if (cut_name_ != name && !known_.count(name)) Remember(name, std::move(text));
  return record;
}

Result<bool> JournalStore::FinishedWith(const std::string& name, const std::string& lines) {
  Result<std::string> read = ReadText(name);
  if (!read) return read.error();
  std::string& text = *read;
  if (cut_name_ == name) text.resize(size_t(cut_length_));
  text += lines;
  Result<bool> finished = JournalRecordFinished(text);
  if (!finished) return Fail("journal record " + name + ": " + finished.error().text);
  return finished;
}

Status JournalStore::Writable(const std::string& name) { return OpenForMarks(name); }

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

Result<std::string> JournalStore::SetAside(const std::string& name, const std::string& text,
                                           const JournalRecord* rebuilt) {
  Forget(name);
  if (open_name_ == name) {
    (void)open_file_.Close();
    open_name_.clear();
  }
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
    if (Status gone = dos::ExactDelete(host_directory_ + name);
        !gone && gone.dos_error() != dos::kFileNotFound)
      return StoreFailure(gone.error(), "record", name);
    return kept;
  }
  Result<std::string> whole =
      WriteTemporary(EncodeJournalHeader(*rebuilt) + EncodeJournalMarks(*rebuilt), name);
  if (!whole) return whole.error();
  // In place of the damaged one, in one rename: there is always one of them.
  const std::string temp_name = whole->substr(host_directory_.size());
  if (Status moved =
          dos::MoveByRename(directory_ + temp_name, directory_ + name, dos::Replace::kYes);
      !moved) {
    (void)dos::ExactDelete(*whole);
    return StoreFailure(moved.error(), "record", name);
  }
  if (sync_ == JournalSync::kYes) {
    if (Status synced = dos::SyncDirectory(directory_); !synced)
      return StoreFailure(synced.error(), "directory", directory_);
  }
  if (cut_name_ == name) cut_name_.clear();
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
  const std::string name = RecordName(next_number_++);
  (void)open_file_.Close();
  open_name_.clear();
  // A temporary of the usual kind: its name is cleared at the next start
  // when a killed run leaves it, and, free again once renamed, it is taken
  // by the next record, so the journal sees one name over and over.
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(host_directory_, "~ferro", ".tmp");
  Status e = made ? Status() : Status(made.error());
  std::string temp;
  if (made) {
    temp = made->file.host_path();
    open_file_ = std::move(made->file);
  }
  std::string encoded = EncodeJournalRecord(record);
  if (e) e = open_file_.Write(encoded);
  open_size_ = e ? int64_t(encoded.size()) : -1;
  if (e && sync_ == JournalSync::kYes) e = open_file_.Sync();
  // Renamed while open: the marks go on through the same handle.
  if (e) e = dos::ExactRenameNoReplace(temp, host_directory_ + name);
  if (!e) {
    (void)open_file_.Close();
    if (!temp.empty()) (void)dos::ExactDelete(temp);
    return StoreFailure(e.error(), "record", name);
  }
  if (sync_ == JournalSync::kYes) {
    if (Status synced = dos::SyncDirectory(directory_); !synced)
      return StoreFailure(synced.error(), "directory", directory_);
  }
  open_name_ = name;
  Remember(name, std::move(encoded));
  return name;
}

Status JournalStore::OpenForMarks(const std::string& name) {
  if (open_name_ == name && open_file_.IsOpen()) return {};
  (void)open_file_.Close();
  open_name_.clear();
  open_size_ = -1;
  if (Status e = open_file_.Open(directory_ + name, dos::OpenMode::kAppend); !e)
    return StoreFailure(e.error(), "record", name);
  open_name_ = name;
  if (cut_name_ == name) {
    // The cut line goes, so that the next mark starts a line of its own.
    if (Status e = open_file_.Truncate(cut_length_); !e) {
      (void)open_file_.Close();
      open_name_.clear();
      return StoreFailure(e.error(), "record", name);
    }
    cut_name_.clear();
    open_size_ = int64_t(cut_length_);
    Forget(name);
  }
  return {};
}

Status JournalStore::Mark(const std::string& name, const std::string& lines) {
  TRY(OpenForMarks(name));
  uint64_t before = open_size_ >= 0 ? uint64_t(open_size_) : 0;
  bool sized = open_size_ >= 0;
  if (!sized) {
    Result<uint64_t> size = open_file_.Size();
    if (size) before = *size;
    sized = size.ok();
  }
  Status e = open_file_.Write(lines);
  if (e && sync_ == JournalSync::kYes) e = open_file_.Sync();
  if (!e) {
    // A write cut short is taken back, so that a later mark does not
    // follow half a line.
    open_size_ = sized && open_file_.Truncate(before).ok() ? int64_t(before) : -1;
    Forget(name);
    return StoreFailure(e.error(), "record", name);
  }
  open_size_ = sized ? int64_t(before + lines.size()) : -1;
  if (auto known = known_.find(name); known != known_.end()) {
    if (known_bytes_ + lines.size() > kMostKnownBytes) {
      Forget(name);
    } else {
      known->second += lines;
      known_bytes_ += lines.size();
    }
  }
  return {};
}

Status JournalStore::Finish(const std::string& name) {
  Forget(name);
  if (open_name_ == name) {
    (void)open_file_.Close();
    open_name_.clear();
  }
  Status e = host_directory_.empty() ? dos::DeleteFile(directory_ + name)
                                     : dos::ExactDelete(host_directory_ + name);
  if (!e) return StoreFailure(e.error(), "record", name);
  return {};
}
