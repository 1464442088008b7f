#include "config/record_file.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"

int ReadRecordAt(std::string_view file, size_t size, uint32_t n, std::vector<uint8_t>* out) {
  out->clear();
  if (n < 1) return dos::kDiskReadError;
  dos::DosFile f;
  if (int e = f.Open(file, dos::OpenMode::kRead)) return e;
  std::vector<uint8_t> buf(size, 0);
  size_t got = 0;
  if (int e = f.ReadAt(uint64_t(n - 1) * size, buf.data(), size, &got)) return e;
  (void)f.Close();
  if (got == 0) return dos::kDiskReadError;
  *out = std::move(buf);
  return got < size ? dos::kDiskReadError : 0;
}

int ReadAllRecords(std::string_view file, size_t size, std::vector<std::vector<uint8_t>>* out,
                   bool* partial_tail) {
  out->clear();
  if (partial_tail) *partial_tail = false;
  std::string data;
  if (int e = dos::ReadWholeFile(file, &data)) return e;
  for (size_t off = 0; off < data.size(); off += size) {
    std::vector<uint8_t> rec(size, 0);
    size_t n = std::min(size, data.size() - off);
    std::copy_n(reinterpret_cast<const uint8_t*>(data.data()) + off, n, rec.begin());
    if (n < size && partial_tail) *partial_tail = true;
    out->push_back(std::move(rec));
  }
  return 0;
}

int ReplaceFileRecords(std::string_view file, const std::vector<std::vector<uint8_t>>& records) {
  std::string dir = dos::DirectoryOf(file);
  dos::DosFile f;
  std::string temp;
  if (int e = dos::CreateUniqueFile(dir, "~ferro", ".tmp", &f, &temp)) return e;
  for (const auto& r : records) {
    if (int e = f.Write(r.data(), r.size())) {
      (void)f.Close();
      (void)dos::DeleteFile(temp);
      return e;
    }
  }
  if (int e = f.Close()) {
    (void)dos::DeleteFile(temp);
    return e;
  }
  if (int e = dos::RenameFile(temp, file)) {
    (void)dos::DeleteFile(temp);
    return e;
  }
  return 0;
}

int64_t RecordCountOf(std::string_view file, size_t size) {
  uint64_t bytes = 0;
  if (int e = dos::GetFileSize(file, &bytes)) return -e;
  uint8_t attr = 0;
  if (dos::GetAttributes(file, &attr) == 0 && (attr & dos::kAttrDirectory))
    return -dos::kAccessDenied;
  return int64_t(bytes / size);
}
