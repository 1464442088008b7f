#include "common/file_ops.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"

namespace {

// The step of a copy that failed, for its console line.
enum class CopyStep { kCreate, kOpenSource, kData, kSourceMissing, kDestinationExists };

const char* CopyErrorText(CopyStep step) {
  switch (step) {
    case CopyStep::kCreate:
      return "Error creating file  ";
    case CopyStep::kOpenSource:
      return "Error opening file   ";
    case CopyStep::kData:
      return "Error with disk I/O  ";
    case CopyStep::kSourceMissing:
      return "File does not exist in location ";
    case CopyStep::kDestinationExists:
      return "File Already Exists in location ";
  }
  return "";
}

// The console line of a copy failure: "Error creating file  - D:\X" and so on.
void ReportCopyError(Console& console, CopyStep step, std::string_view name) {
  std::string line = CopyErrorText(step);
  if (!name.empty()) {
    line += "- ";
    line += name;
  }
  console.Line(line);
}

dos::Replace ReplaceOf(Overwrite overwrite) {
  return overwrite == Overwrite::kYes ? dos::Replace::kYes : dos::Replace::kNo;
}

Failure CopyFailure(int dos_error, std::string_view what) {
  return Fail(dos_error, std::string(what) + ": " + IoFailureText(dos_error));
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

bool DestinationTaken(const Status& copied) {
  return !copied && copied.error().dos_error == dos::kFileExists;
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
  if (dir.size() > 1 && dos::IsSeparator(dir.back()) && !(dir.size() == 3 && dos::HasDrive(dir)))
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
    if (!std::equal(buf_a.begin(), buf_a.begin() + std::ptrdiff_t(got_a), buf_b.begin()))
      return false;
  }
}

uint32_t FileSizeOf(std::string_view name) {
  std::vector<dos::DirEntry> found = dos::FindFiles(name, dos::kAttrAnyFile);
  if (found.empty()) return 0;
  return uint32_t(found.front().size);
}

bool DeleteFiles(std::string_view pattern) {
  std::string dir = dos::DirectoryOf(pattern);
  int error = 0;
  bool all_gone = true;
  for (const dos::DirEntry& e : dos::FindFiles(pattern, 0, dos::SearchOrder::kByName, &error)) {
    if (e.attributes & dos::kAttrReadOnly) {
      all_gone = false;
      continue;
    }
    int deleted = dos::DeleteFile(dir + e.name);
    if (deleted != 0 && deleted != dos::kFileNotFound) all_gone = false;
  }
  // A directory that could not be searched may hold anything.
  return all_gone && (error == 0 || error == dos::kNoMoreFiles);
}

Status CopyFile(Console& console, std::string_view source, std::string_view destination,
                Overwrite overwrite, RemoveSource remove_source) {
  // Every check runs, each failing one from the source check on with its
  // line; the last failing one decides the answer.
  std::optional<Failure> failed;
  std::string dest_dir = dos::DirectoryOf(destination);
  if (!DirectoryExists(dest_dir))
    failed = CopyFailure(dos::kPathNotFound, "no destination directory");
  if (!FileExists(source)) {
    ReportCopyError(console, CopyStep::kSourceMissing, source);
    failed = CopyFailure(dos::kFileNotFound, "no source file");
  }
  bool dest_exists = FileExists(destination);
  if (dest_exists && overwrite == Overwrite::kNo) {
    ReportCopyError(console, CopyStep::kDestinationExists, destination);
    failed = CopyFailure(dos::kFileExists, "the destination exists");
  }
  if (failed) return *failed;

  // One file under two names: there is nothing to copy, and a move must not
  // delete the only copy.
  if (dest_exists && SameFile(source, destination)) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    return {};
  }

  // A move within one file system is a rename: the file is never in both
  // places, and never half in one. It gets the time of the move, as a copy
  // would.
  if (remove_source == RemoveSource::kYes && !(dest_exists && IsReadOnly(destination))) {
    int rc = dos::MoveByRename(source, destination, ReplaceOf(overwrite));
    if (rc == 0) {
      console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
      (void)dos::TouchNow(destination);
      return {};
    }
    if (rc == dos::kFileExists) {  // appeared since the check above
      ReportCopyError(console, CopyStep::kDestinationExists, destination);
      return CopyFailure(dos::kFileExists, "the destination exists");
    }
    // Other devices, or a source that cannot be renamed: copy and delete.
  }

  // The copy is made under a temporary name and renamed into place only when
  // complete. A read-only destination is not replaced, as under DOS.
  dos::DosFile out;
  std::string temp_name;
  int created = dest_exists && IsReadOnly(destination)
                    ? dos::kAccessDenied
                    : dos::CreateUniqueFile(dest_dir, "~ferro", ".tmp", &out, &temp_name);
  if (created != 0) {
    ReportCopyError(console, CopyStep::kCreate, destination);
    failed = CopyFailure(created, "the copy cannot be created");
  }
  dos::DosFile in;
  if (int opened = in.Open(source, dos::OpenMode::kRead)) {
    ReportCopyError(console, CopyStep::kOpenSource, source);
    failed = CopyFailure(opened, "the source cannot be opened");
  }
  if (!failed) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    std::vector<char> buffer(1 << 16);
    for (;;) {
      size_t got = 0;
      int rc = in.Read(buffer.data(), buffer.size(), &got);
      if (rc != 0) {
        failed = CopyFailure(rc, "the source cannot be read");
        break;
      }
      if (got == 0) break;
      if (int w = out.Write(buffer.data(), got)) {
        failed = CopyFailure(w, "the copy cannot be written");
        break;
      }
    }
    if (!failed) {
      if (int closed = out.Close()) failed = CopyFailure(closed, "the copy cannot be written");
    }
    if (!failed) {
      int renamed = dos::MoveByRename(temp_name, destination, ReplaceOf(overwrite));
      if (renamed) failed = CopyFailure(renamed, "the copy cannot take its name");
    }
    // Reading, writing and naming the copy share one line.
    if (failed) ReportCopyError(console, CopyStep::kData, "");
  }
  (void)in.Close();
  (void)out.Close();
  if (failed && !temp_name.empty()) (void)dos::DeleteFile(temp_name);
  if (failed) return *failed;
  if (remove_source == RemoveSource::kYes) (void)dos::DeleteFile(source);
  return {};
}

Status MoveFileNoReplace(Console& console, std::string_view source, std::string_view destination) {
  // When the rename works, the destination directory and the source were
  // there and no file had the destination's name: every check of CopyFile
  // would have passed, and their looks are saved. When it fails nothing
  // moved, and CopyFile runs its checks as always.
  if (!dos::HasWildcards(dos::NameAndExtension(source)) &&
      dos::MoveByRename(source, destination, dos::Replace::kNo) == 0) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    (void)dos::TouchNow(destination);
    return {};
  }
  return CopyFile(console, source, destination, Overwrite::kNo, RemoveSource::kYes);
}
