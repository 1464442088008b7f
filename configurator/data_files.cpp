#include "configurator/data_files.h"

#include <string>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"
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

Failure DataFileFailure(const Failure& failed, std::string_view file) {
  const dos::DosError code = failed.dos_error;
  std::string text = "input/output error " + std::to_string(dos::Number(code));
  const char* words = IoErrorText(code);
  if (*words) text += std::string(" (") + words + ")";
  return Reworded(failed, text + " on " + std::string(file));
}

namespace {

// A failure the editor finds itself (a short read, a read-only file).
Failure DataFileFailure(dos::DosError code, std::string_view file) {
  return DataFileFailure(dos::DosFailure(code, file), file);
}

}  // namespace

Result<bool> LoadSingleRecord(std::string_view file, std::vector<uint8_t>& record) {
  dos::DosFile f;
  if (!f.Open(file, dos::OpenMode::kRead)) return false;
  std::vector<uint8_t> bytes(record.size(), 0);
  Result<size_t> got = f.ReadAt(0, bytes.data(), bytes.size());
  if (!got) return DataFileFailure(got.error(), file);
  if (*got < bytes.size()) return DataFileFailure(dos::kDiskReadError, file);
  if (Status e = f.Close(); !e) return DataFileFailure(e.error(), file);
  record = std::move(bytes);
  return true;
}

namespace {

// The record written beside the file and renamed over it; the lock held.
Status WriteSingleRecord(std::string_view file, const std::vector<uint8_t>& record) {
  // Like DOS, a read-only file is not replaced.
  if (Result<uint8_t> attributes = dos::GetAttributes(file);
      attributes && (*attributes & dos::kAttrReadOnly))
    return DataFileFailure(dos::kAccessDenied, file);
  // Written beside the file and renamed over it, so a full disk or a crash
  // never leaves TICBBS.DAT or TICCOMP.DAT short.
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(dos::DirectoryOf(file), "~ferro", ".tmp");
  if (!made) return DataFileFailure(made.error(), file);
  dos::DosFile& f = made->file;
  const std::string& temp = made->name;
  Status e = f.Write(record.data(), record.size());
  Status closed = f.Close();
  if (e) e = closed;
  if (e) e = dos::MoveByRename(temp, file, dos::Replace::kYes);
  if (!e) {
    (void)dos::DeleteFile(temp);
    return DataFileFailure(e.error(), file);
  }
  return {};
}

// A node set up in the editor alone would have no archiver lines until
// System > Archivers was opened, and its first archive TIC would end the
// run: the first save of any data file gives it the editor's defaults.
Status GiveDefaultArchivers() {
  if (dos::GetAttributes(kArchiverFileName).dos_error() != dos::kFileNotFound) return {};
  auto bytes = EncodeArchiverCommands(DefaultArchiverCommands());
  return WriteSingleRecord(kArchiverFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The records kept by a delete, copied into `to`; the copy is synced and
// closed. A failure names the file it happened on.
Status CopyKeptRecords(dos::DosFile& from, std::string_view file, uint64_t count, size_t size,
                       size_t p, dos::DosFile& to, std::string_view temp) {
  std::vector<uint8_t> r(size);
  for (uint64_t i = 0; i < count; ++i) {
    Result<size_t> got = from.ReadAt(i * size, r.data(), size);
    if (!got) return DataFileFailure(got.error(), file);
    if (*got < size) return DataFileFailure(dos::kDiskReadError, file);
    if (i == p) continue;
    if (Status e = to.Write(r.data(), size); !e) return DataFileFailure(e.error(), temp);
  }
  if (Status e = to.Sync(); !e) return DataFileFailure(e.error(), temp);
  if (Status e = to.Close(); !e) return DataFileFailure(e.error(), temp);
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
  if (!f.Open(file, dos::OpenMode::kRead)) return records;
  Result<uint64_t> bytes = f.Size();
  if (!bytes) return DataFileFailure(bytes.error(), file);
  uint64_t count = *bytes / size;
  for (uint64_t i = 0; i < count; ++i) {
    std::vector<uint8_t> r(size, 0);
    Result<size_t> got = f.ReadAt(i * size, r.data(), size);
    if (!got) return DataFileFailure(got.error(), file);
    if (*got < size) return DataFileFailure(dos::kDiskReadError, file);
    records.push_back(std::move(r));
  }
  if (Status e = f.Close(); !e) return DataFileFailure(e.error(), file);
  return records;
}

Status SaveListRecord(std::string_view file, size_t p, const std::vector<uint8_t>& record) {
  WritingLock lock;
  dos::DosFile f;
  Status e = f.Open(file, dos::OpenMode::kReadWrite);
  if (e.dos_error() == dos::kFileNotFound) e = f.Open(file, dos::OpenMode::kCreate);
  if (!e) return DataFileFailure(e.error(), file);
  if (Status w = f.WriteAt(uint64_t(p) * record.size(), record.data(), record.size()); !w)
    return DataFileFailure(w.error(), file);
  if (Status c = f.Close(); !c) return DataFileFailure(c.error(), file);
  return GiveDefaultArchivers();
}

Status DeleteListRecord(std::string_view file, std::string_view temp, size_t size, size_t p) {
  WritingLock lock;
  dos::DosFile from;
  if (!from.Open(file, dos::OpenMode::kRead)) return {};
  Result<uint64_t> bytes = from.Size();
  if (!bytes) return DataFileFailure(bytes.error(), file);
  uint64_t count = *bytes / size;
  if (p >= count) return {};  // the Add New entry: every record stays
  dos::DosFile to;
  if (Status e = to.Open(temp, dos::OpenMode::kCreate); !e) return DataFileFailure(e.error(), temp);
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
    if (Status e = dos::MoveByRename(temp, file, dos::Replace::kYes); !e) {
      (void)dos::DeleteFile(temp);
      return DataFileFailure(e.error(), file);
    }
    return {};
  }
  (void)dos::DeleteFile(temp);
  if (Status e = dos::DeleteFile(file); !e) return DataFileFailure(e.error(), file);
  return {};
}
