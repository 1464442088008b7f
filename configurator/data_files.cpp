#include "configurator/data_files.h"

#include <string>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"

namespace {

// A data file is written only while no ferro run is going in this
// directory (a run reads them as it goes). Taking the lock is best effort:
// where the lock file cannot be made, the data file could not be written
// either, and that failure is the one to show.
class WritingLock {
 public:
  WritingLock() {
    Result<dos::RunLock> taken = dos::TakeRunLock("", dos::LockWait::kWait, nullptr);
    if (taken) lock_ = std::move(taken).value();
  }

 private:
  dos::RunLock lock_;
};

}  // namespace

Failure IoFailure(int code, std::string_view file) {
  std::string text = "input/output error " + std::to_string(code);
  const char* words = IoErrorText(code);
  if (*words) text += std::string(" (") + words + ")";
  return Fail(code, text + " on " + std::string(file));
}

Result<bool> LoadSingleRecord(std::string_view file, std::vector<uint8_t>& record) {
  dos::DosFile f;
  if (f.Open(file, dos::OpenMode::kRead) != 0) return false;
  std::vector<uint8_t> bytes(record.size(), 0);
  size_t got = 0;
  if (int e = f.ReadAt(0, bytes.data(), bytes.size(), &got)) return IoFailure(e, file);
  if (got < bytes.size()) return IoFailure(dos::kDiskReadError, file);
  if (int e = f.Close()) return IoFailure(e, file);
  record = std::move(bytes);
  return true;
}

namespace {

// The record written beside the file and renamed over it; the lock held.
Status WriteSingleRecord(std::string_view file, const std::vector<uint8_t>& record) {
  // Like DOS, a read-only file is not replaced.
  uint8_t attributes = 0;
  if (dos::GetAttributes(file, &attributes) == 0 && (attributes & dos::kAttrReadOnly))
    return IoFailure(dos::kAccessDenied, file);
  // Written beside the file and renamed over it, so a full disk or a crash
  // never leaves TICBBS.DAT or TICCOMP.DAT short.
  dos::DosFile f;
  std::string temp;
  if (int e = dos::CreateUniqueFile(dos::DirectoryOf(file), "~ferro", ".tmp", &f, &temp))
    return IoFailure(e, file);
  int e = f.Write(record.data(), record.size());
  int closed = f.Close();
  if (e == 0) e = closed;
  if (e == 0) e = dos::MoveByRename(temp, file, dos::Replace::kYes);
  if (e != 0) {
    (void)dos::DeleteFile(temp);
    return IoFailure(e, file);
  }
  return {};
}

// A node set up in the editor alone would have no archiver lines until
// System > Archivers was opened, and its first archive TIC would end the
// run: the first save of any data file gives it the editor's defaults.
Status GiveDefaultArchivers() {
  uint8_t attributes = 0;
  if (dos::GetAttributes(kArchiverFileName, &attributes) != dos::kFileNotFound) return {};
  auto bytes = EncodeArchiverCommands(DefaultArchiverCommands());
  return WriteSingleRecord(kArchiverFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The records kept by a delete, copied into `to`; the copy is synced and
// closed. A failure names the file it happened on.
Status CopyKeptRecords(dos::DosFile& from, std::string_view file, uint64_t count, size_t size,
                       size_t p, dos::DosFile& to, std::string_view temp) {
  std::vector<uint8_t> r(size);
  for (uint64_t i = 0; i < count; ++i) {
    size_t got = 0;
    if (int e = from.ReadAt(i * size, r.data(), size, &got)) return IoFailure(e, file);
    if (got < size) return IoFailure(dos::kDiskReadError, file);
    if (i == p) continue;
    if (int e = to.Write(r.data(), size)) return IoFailure(e, temp);
  }
  if (int e = to.Sync()) return IoFailure(e, temp);
  if (int e = to.Close()) return IoFailure(e, temp);
  return {};
}

}  // namespace

Status SaveSingleRecord(std::string_view file, const std::vector<uint8_t>& record) {
  WritingLock lock;
  TRY(WriteSingleRecord(file, record));
  return GiveDefaultArchivers();
}

Result<std::vector<std::vector<uint8_t>>> LoadListRecords(std::string_view file, size_t size) {
  std::vector<std::vector<uint8_t>> records;
  dos::DosFile f;
  if (f.Open(file, dos::OpenMode::kRead) != 0) return records;
  uint64_t bytes = 0;
  if (int e = f.Size(&bytes)) return IoFailure(e, file);
  uint64_t count = bytes / size;
  for (uint64_t i = 0; i < count; ++i) {
    std::vector<uint8_t> r(size, 0);
    size_t got = 0;
    if (int e = f.ReadAt(i * size, r.data(), size, &got)) return IoFailure(e, file);
    if (got < size) return IoFailure(dos::kDiskReadError, file);
    records.push_back(std::move(r));
  }
  if (int e = f.Close()) return IoFailure(e, file);
  return records;
}

Status SaveListRecord(std::string_view file, size_t p, const std::vector<uint8_t>& record) {
  WritingLock lock;
  dos::DosFile f;
  int e = f.Open(file, dos::OpenMode::kReadWrite);
  if (e == dos::kFileNotFound) e = f.Open(file, dos::OpenMode::kCreate);
  if (e) return IoFailure(e, file);
  if (int w = f.WriteAt(uint64_t(p) * record.size(), record.data(), record.size()))
    return IoFailure(w, file);
  if (int c = f.Close()) return IoFailure(c, file);
  return GiveDefaultArchivers();
}

Status DeleteListRecord(std::string_view file, std::string_view temp, size_t size, size_t p) {
  WritingLock lock;
  dos::DosFile from;
  if (from.Open(file, dos::OpenMode::kRead) != 0) return {};
  uint64_t bytes = 0;
  if (int e = from.Size(&bytes)) return IoFailure(e, file);
  uint64_t count = bytes / size;
  if (p >= count) return {};  // the Add New entry: every record stays
  dos::DosFile to;
  if (int e = to.Open(temp, dos::OpenMode::kCreate)) return IoFailure(e, temp);
  Status copied = CopyKeptRecords(from, file, count, size, p, to, temp);
  (void)from.Close();
  if (!copied) {
    // The list is untouched; what was copied of it is not left behind.
    (void)to.Close();
    (void)dos::DeleteFile(temp);
    return copied;
  }
  if (count > 1) {
    // One rename replaces the list: a crash leaves either the old list or
    // the new one, never neither.
    if (int e = dos::MoveByRename(temp, file, dos::Replace::kYes)) {
      (void)dos::DeleteFile(temp);
      return IoFailure(e, file);
    }
    return {};
  }
  (void)dos::DeleteFile(temp);
  if (int e = dos::DeleteFile(file)) return IoFailure(e, file);
  return {};
}
