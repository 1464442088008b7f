#include "configurator/data_files.h"

#include <string>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "platform/dos_error.h"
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

bool LoadSingleRecord(Ui& ui, std::string_view file, std::vector<uint8_t>& record) {
  dos::DosFile f;
  if (f.Open(file, dos::OpenMode::kRead) != 0) return false;
  std::vector<uint8_t> bytes(record.size(), 0);
  size_t got = 0;
  if (int e = f.ReadAt(0, bytes.data(), bytes.size(), &got)) ui.FatalIoError(e, file);
  if (got < bytes.size()) ui.FatalIoError(dos::kDiskReadError, file);
  if (int e = f.Close()) ui.FatalIoError(e, file);
  record = std::move(bytes);
  return true;
}

namespace {

// The record written beside the file and renamed over it; the lock held.
void WriteSingleRecord(Ui& ui, std::string_view file, const std::vector<uint8_t>& record) {
  // Like DOS, a read-only file is not replaced.
  uint8_t attributes = 0;
  if (dos::GetAttributes(file, &attributes) == 0 && (attributes & dos::kAttrReadOnly))
    ui.FatalIoError(dos::kAccessDenied, file);
  // Written beside the file and renamed over it, so a full disk or a crash
  // never leaves TICBBS.DAT or TICCOMP.DAT short.
  dos::DosFile f;
  std::string temp;
  if (int e = dos::CreateUniqueFile(dos::DirectoryOf(file), "~ferro", ".tmp", &f, &temp))
    ui.FatalIoError(e, file);
  int e = f.Write(record.data(), record.size());
  int closed = f.Close();
  if (e == 0) e = closed;
  if (e == 0) e = dos::MoveByRename(temp, file, dos::Replace::kYes);
  if (e != 0) {
    (void)dos::DeleteFile(temp);
    ui.FatalIoError(e, file);
  }
}

// A node set up in the editor alone would have no archiver lines until
// System > Archivers was opened, and its first archive TIC would end the
// run: the first save of any data file gives it the editor's defaults.
void GiveDefaultArchivers(Ui& ui) {
  uint8_t attributes = 0;
  if (dos::GetAttributes(kArchiverFileName, &attributes) != dos::kFileNotFound) return;
  auto bytes = EncodeArchiverCommands(DefaultArchiverCommands());
  WriteSingleRecord(ui, kArchiverFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

void SaveSingleRecord(Ui& ui, std::string_view file, const std::vector<uint8_t>& record) {
  WritingLock lock;
  WriteSingleRecord(ui, file, record);
  GiveDefaultArchivers(ui);
}

std::vector<std::vector<uint8_t>> LoadListRecords(Ui& ui, std::string_view file, size_t size) {
  std::vector<std::vector<uint8_t>> records;
  dos::DosFile f;
  if (f.Open(file, dos::OpenMode::kRead) != 0) return records;
  uint64_t bytes = 0;
  if (int e = f.Size(&bytes)) ui.FatalIoError(e, file);
  uint64_t count = bytes / size;
  for (uint64_t i = 0; i < count; ++i) {
    std::vector<uint8_t> r(size, 0);
    size_t got = 0;
    if (int e = f.ReadAt(i * size, r.data(), size, &got)) ui.FatalIoError(e, file);
    if (got < size) ui.FatalIoError(dos::kDiskReadError, file);
    records.push_back(std::move(r));
  }
  if (int e = f.Close()) ui.FatalIoError(e, file);
  return records;
}

void SaveListRecord(Ui& ui, std::string_view file, size_t p, const std::vector<uint8_t>& record) {
  WritingLock lock;
  dos::DosFile f;
  int e = f.Open(file, dos::OpenMode::kReadWrite);
  if (e == dos::kFileNotFound) e = f.Open(file, dos::OpenMode::kCreate);
  if (e) ui.FatalIoError(e, file);
  if (int w = f.WriteAt(uint64_t(p) * record.size(), record.data(), record.size())) ui.FatalIoError(w, file);
  if (int c = f.Close()) ui.FatalIoError(c, file);
  GiveDefaultArchivers(ui);
}

void DeleteListRecord(Ui& ui, std::string_view file, std::string_view temp, size_t size, size_t p) {
  WritingLock lock;
  dos::DosFile from;
  if (from.Open(file, dos::OpenMode::kRead) != 0) return;
  uint64_t bytes = 0;
  if (int e = from.Size(&bytes)) ui.FatalIoError(e, file);
  uint64_t count = bytes / size;
  if (p >= count) return;  // the Add New entry: every record stays
  dos::DosFile to;
  if (int e = to.Open(temp, dos::OpenMode::kCreate)) ui.FatalIoError(e, temp);
  uint64_t kept = 0;
  std::vector<uint8_t> r(size);
  for (uint64_t i = 0; i < count; ++i) {
    size_t got = 0;
    if (int e = from.ReadAt(i * size, r.data(), size, &got)) ui.FatalIoError(e, file);
    if (got < size) ui.FatalIoError(dos::kDiskReadError, file);
    if (i == p) continue;
    if (int e = to.Write(r.data(), size)) ui.FatalIoError(e, temp);
    ++kept;
  }
  (void)from.Close();
  if (int e = to.Sync()) ui.FatalIoError(e, temp);
  if (int e = to.Close()) ui.FatalIoError(e, temp);
  if (kept > 0) {
    // One rename replaces the list: a crash leaves either the old list or
    // the new one, never neither.
    if (int e = dos::MoveByRename(temp, file, dos::Replace::kYes)) ui.FatalIoError(e, file);
  } else {
    if (int e = dos::DeleteFile(file)) ui.FatalIoError(e, file);
    (void)dos::DeleteFile(temp);
  }
}
