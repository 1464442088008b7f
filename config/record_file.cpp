#include "config/record_file.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"

Status ReadRecordAt(std::string_view file, size_t size, uint32_t n, std::vector<uint8_t>* out) {
  out->clear();
  if (n < 1) return dos::DosFailure(dos::kDiskReadError, file);
  dos::DosFile f;
  TRY(f.Open(file, dos::OpenMode::kRead));
  std::vector<uint8_t> buf(size, 0);
  Result<size_t> got = f.ReadAt(uint64_t(n - 1) * size, buf.data(), size);
  if (!got) return got.error();
  (void)f.Close();
  if (*got == 0) return dos::DosFailure(dos::kDiskReadError, file);
  *out = std::move(buf);
  if (*got < size) return dos::DosFailure(dos::kDiskReadError, file);
  return {};
}

Status ReadAllRecords(std::string_view file, size_t size, std::vector<std::vector<uint8_t>>* out,
                      bool* partial_tail) {
  out->clear();
  if (partial_tail) *partial_tail = false;
  Result<std::string> data = dos::ReadWholeFile(file);
  if (!data) return data.error();
  for (size_t off = 0; off < data->size(); off += size) {
    std::vector<uint8_t> rec(size, 0);
    size_t n = std::min(size, data->size() - off);
    std::copy_n(reinterpret_cast<const uint8_t*>(data->data()) + off, n, rec.begin());
    if (n < size && partial_tail) *partial_tail = true;
    out->push_back(std::move(rec));
  }
  return {};
}

Status ReplaceFileRecords(std::string_view file, const std::vector<std::vector<uint8_t>>& records) {
  std::string dir = dos::DirectoryOf(file);
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(dir, "~ferro", ".tmp");
  if (!made) return made.error();
  dos::DosFile& f = made->file;
  const std::string& temp = made->name;
  for (const auto& r : records) {
    if (Status written = f.Write(r.data(), r.size()); !written) {
      (void)f.Close();
      (void)dos::DeleteFile(temp);
      return written;
    }
  }
  if (Status closed = f.Close(); !closed) {
    (void)dos::DeleteFile(temp);
    return closed;
  }
  if (Status renamed = dos::RenameFile(temp, file); !renamed) {
    (void)dos::DeleteFile(temp);
    return renamed;
  }
  return {};
}

Result<uint64_t> RecordCountOf(std::string_view file, size_t size) {
  Result<uint64_t> bytes = dos::GetFileSize(file);
  if (!bytes) return bytes.error();
  Result<uint8_t> attr = dos::GetAttributes(file);
  if (attr && (*attr & dos::kAttrDirectory)) return dos::DosFailure(dos::kAccessDenied, file);
  return *bytes / size;
}
