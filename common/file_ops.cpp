#include "common/file_ops.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"

namespace {

const char* CopyErrorText(uint16_t code) {
  switch (code) {
    case kCopyCannotCreate: return "Error creating file  ";
    case kCopyCannotOpenSource: return "Error opening file   ";
    case kCopyDiskFull: return "Error with disk I/O  ";
    case kCopySourceMissing: return "File does not exist in location ";
    case kCopyDestinationExists: return "File Already Exists in location ";
    default: return "";
  }
}

bool SameFile(std::string_view a, std::string_view b) {
  uint64_t dev_a, ino_a, dev_b, ino_b;
  if (dos::GetFileIdentity(a, &dev_a, &ino_a) != 0) return false;
  if (dos::GetFileIdentity(b, &dev_b, &ino_b) != 0) return false;
  return dev_a == dev_b && ino_a == ino_b;
}

bool IsReadOnly(std::string_view name) {
  uint8_t attr = 0;
  return dos::GetAttributes(name, &attr) == 0 && (attr & dos::kAttrReadOnly);
}

}  // namespace

void ReportCopyError(Console& console, uint16_t code, std::string_view name) {
  std::string line = CopyErrorText(code);
  if (!name.empty()) {
    line += "- ";
    line += name;
  }
  console.Line(line);
}

bool FileExists(std::string_view name) {
  if (name.empty() || dos::HasWildcards(dos::NameAndExtension(name))) return false;
  uint8_t attr = 0;
  if (dos::GetAttributes(name, &attr) != 0) return false;
  return !(attr & (dos::kAttrDirectory | dos::kAttrVolume));
}

bool DirectoryExists(std::string_view name) {
  std::string dir(name);
  if (dir.empty()) return true;  // the current directory
  if (dir.size() > 1 && dos::IsSeparator(dir.back()) &&
      !(dir.size() == 3 && dos::HasDrive(dir)))
    dir.pop_back();
  if (dir.size() == 2 && dos::HasDrive(dir)) dir += '\\';
  uint8_t attr = 0;
  if (dos::GetAttributes(dir, &attr) != 0) return false;
  return attr & dos::kAttrDirectory;
}

bool SameContents(std::string_view a, std::string_view b) {
  if (SameFile(a, b)) return true;
  uint64_t size_a = 0, size_b = 0;
  if (dos::GetFileSize(a, &size_a) != 0 || dos::GetFileSize(b, &size_b) != 0) return false;
  if (size_a != size_b) return false;
  dos::DosFile in_a, in_b;
  if (in_a.Open(a, dos::OpenMode::kRead) != 0 || in_b.Open(b, dos::OpenMode::kRead) != 0)
    return false;
  std::vector<char> buf_a(1 << 16), buf_b(1 << 16);
  for (;;) {
    size_t got_a = 0, got_b = 0;
    if (in_a.Read(buf_a.data(), buf_a.size(), &got_a) != 0 ||
        in_b.Read(buf_b.data(), buf_b.size(), &got_b) != 0 || got_a != got_b)
      return false;
    if (got_a == 0) return true;
    if (!std::equal(buf_a.begin(), buf_a.begin() + std::ptrdiff_t(got_a), buf_b.begin())) return false;
  }
}

uint32_t FileSizeOf(std::string_view name) {
  std::vector<dos::DirEntry> found = dos::FindFiles(name, dos::kAttrAnyFile);
  if (found.empty()) return 0;
  return uint32_t(found.front().size);
}

void DeleteFiles(std::string_view pattern) {
  std::string dir = dos::DirectoryOf(pattern);
  for (const dos::DirEntry& e : dos::FindFiles(pattern, 0)) {
    if (e.attributes & dos::kAttrReadOnly) continue;
    dos::DeleteFile(dir + e.name);
  }
}

uint16_t CopyFile(Console& console, std::string_view source, std::string_view destination,
                  Overwrite overwrite, RemoveSource remove_source) {
  uint16_t code = kCopyOk;
  std::string dest_dir = dos::DirectoryOf(destination);
  if (!DirectoryExists(dest_dir)) code = kCopyNoDestinationDir;
  if (!FileExists(source)) {
    ReportCopyError(console, kCopySourceMissing, source);
    code = kCopySourceMissing;
  }
  bool dest_exists = FileExists(destination);
  if (dest_exists && overwrite == Overwrite::kNo) {
    ReportCopyError(console, kCopyDestinationExists, destination);
    code = kCopyDestinationExists;
  }
  if (code != kCopyOk) return code;

  // One file under two names: there is nothing to copy, and a move must not
  // delete the only copy.
  if (dest_exists && SameFile(source, destination)) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    return kCopyOk;
  }

  // A move within one file system is a rename: the file is never in both
  // places, and never half in one. It gets the time of the move, as a copy
  // would.
  if (remove_source == RemoveSource::kYes && !(dest_exists && IsReadOnly(destination))) {
    int rc = dos::MoveByRename(source, destination, overwrite == Overwrite::kYes);
    if (rc == 0) {
      console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
      dos::TouchNow(destination);
      return kCopyOk;
    }
    if (rc == dos::kFileExists) {  // appeared since the check above
      ReportCopyError(console, kCopyDestinationExists, destination);
      return kCopyDestinationExists;
    }
    // Other devices, or a source that cannot be renamed: copy and delete.
  }

  // The copy is made under a temporary name and renamed into place only when
  // complete. A read-only destination is not replaced, as under DOS.
  dos::DosFile out;
  std::string temp_name;
  if ((dest_exists && IsReadOnly(destination)) ||
      dos::CreateUniqueFile(dest_dir, "~ferro", ".tmp", &out, &temp_name) != 0) {
    ReportCopyError(console, kCopyCannotCreate, destination);
    code = kCopyCannotCreate;
  }
  dos::DosFile in;
  if (in.Open(source, dos::OpenMode::kRead) != 0) {
    ReportCopyError(console, kCopyCannotOpenSource, source);
    code = kCopyCannotOpenSource;
  }
  if (code == kCopyOk) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    std::vector<char> buffer(1 << 16);
    for (;;) {
      size_t got = 0;
      int rc = in.Read(buffer.data(), buffer.size(), &got);
      if (rc == 0 && got == 0) break;
      if (rc != 0 || out.Write(buffer.data(), got) != 0) {
        code = kCopyDiskFull;
        break;
      }
    }
    if (code == kCopyOk && out.Close() != 0) code = kCopyDiskFull;
    if (code == kCopyOk &&
        dos::MoveByRename(temp_name, destination, overwrite == Overwrite::kYes) != 0)
      code = kCopyDiskFull;
    if (code == kCopyDiskFull) ReportCopyError(console, kCopyDiskFull, "");
  }
  in.Close();
  out.Close();
  if (code != kCopyOk && !temp_name.empty()) dos::DeleteFile(temp_name);
  if (code == kCopyOk && remove_source == RemoveSource::kYes) dos::DeleteFile(source);
  return code;
}
