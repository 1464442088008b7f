#include "common/file_ops.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"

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

bool SameFile(std::string_view a, std::string_view b) {
  Result<dos::FileIdentity> id_a = dos::GetFileIdentity(a);
  if (!id_a) return false;
  Result<dos::FileIdentity> id_b = dos::GetFileIdentity(b);
  return id_b && *id_a == *id_b;
}

bool IsReadOnly(std::string_view name) {
  Result<uint8_t> attr = dos::GetAttributes(name);
  return attr && (*attr & dos::kAttrReadOnly);
}

// A rename moved the file: its line, and the time of the move, as a copy
// would have.
void TellMoved(Console& console, std::string_view source, std::string_view destination,
               const dos::ResolvedPath& moved) {
  console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
  (void)dos::TouchNow(moved);
}

}  // namespace

bool DestinationTaken(const Status& copied) {
  return !copied && copied.error().dos_error == dos::kFileExists;
}

bool FileExists(std::string_view name) {
  if (name.empty() || dos::HasWildcards(dos::NameAndExtension(name))) return false;
  Result<uint8_t> attr = dos::GetAttributes(name);
  return attr && !(*attr & (dos::kAttrDirectory | dos::kAttrVolume));
}

bool DirectoryExists(std::string_view name) {
  std::string dir(name);
  if (dir.empty()) return true;  // the current directory
  if (dir.size() > 1 && dos::IsSeparator(dir.back()) && !(dir.size() == 3 && dos::HasDrive(dir)))
    dir.pop_back();
  if (dir.size() == 2 && dos::HasDrive(dir)) dir += '\\';
  Result<uint8_t> attr = dos::GetAttributes(dir);
  return attr && (*attr & dos::kAttrDirectory);
}

bool SameContents(std::string_view a, std::string_view b) {
  if (SameFile(a, b)) return true;
  Result<uint64_t> size_a = dos::GetFileSize(a);
  if (!size_a) return false;
  Result<uint64_t> size_b = dos::GetFileSize(b);
  if (!size_b || *size_a != *size_b) return false;
  dos::DosFile in_a, in_b;
  if (!in_a.Open(a, dos::OpenMode::kRead) || !in_b.Open(b, dos::OpenMode::kRead)) return false;
  std::vector<char> buf_a(1 << 16), buf_b(1 << 16);
  for (;;) {
    Result<size_t> got_a = in_a.Read(buf_a.data(), buf_a.size());
    if (!got_a) return false;
    Result<size_t> got_b = in_b.Read(buf_b.data(), buf_b.size());
    if (!got_b || *got_a != *got_b) return false;
    if (*got_a == 0) return true;
    if (!std::equal(buf_a.begin(), buf_a.begin() + std::ptrdiff_t(*got_a), buf_b.begin()))
      return false;
  }
}

uint32_t FileSizeOf(std::string_view name) {
  std::vector<dos::DirEntry> found = dos::FindFilesOrNone(name, dos::kAttrAnyFile);
  if (found.empty()) return 0;
  return uint32_t(found.front().size);
}

bool DeleteFiles(std::string_view pattern) {
  std::string dir = dos::DirectoryOf(pattern);
  Result<std::vector<dos::DirEntry>> found = dos::FindFiles(pattern, 0);
  // A directory that could not be searched may hold anything.
  if (!found) return false;
  bool all_gone = true;
  for (const dos::DirEntry& e : *found) {
    if (e.attributes & dos::kAttrReadOnly) {
      all_gone = false;
      continue;
    }
    Status deleted = dos::DeleteFile(dir + e.name);
    if (!deleted && deleted.dos_error() != dos::kFileNotFound) all_gone = false;
  }
  return all_gone;
}

Status CopyFile(Console& console, std::string_view source, std::string_view destination,
                Overwrite overwrite, RemoveSource remove_source) {
  // Every check runs, each failing one from the source check on with its
  // line; the last failing one decides the answer.
  std::optional<Failure> failed;
  std::string dest_dir = dos::DirectoryOf(destination);
  if (!DirectoryExists(dest_dir))
    failed = dos::DosFailure(dos::kPathNotFound, "no destination directory");
  if (!FileExists(source)) {
    ReportCopyError(console, CopyStep::kSourceMissing, source);
    failed = dos::DosFailure(dos::kFileNotFound, "no source file");
  }
  bool dest_exists = FileExists(destination);
  if (dest_exists && overwrite == Overwrite::kNo) {
    ReportCopyError(console, CopyStep::kDestinationExists, destination);
    failed = dos::DosFailure(dos::kFileExists, "the destination exists");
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
    Result<dos::ResolvedPath> moved =
        dos::MoveByRenameTo(source, destination, ReplaceOf(overwrite));
    if (moved) {
      TellMoved(console, source, destination, *moved);
      return {};
    }
    if (moved.dos_error() == dos::kFileExists) {  // appeared since the check above
      ReportCopyError(console, CopyStep::kDestinationExists, destination);
      return dos::DosFailure(dos::kFileExists, "the destination exists");
    }
    // Other devices, or a source that cannot be renamed: copy and delete.
  }

  // The copy is made under a temporary name and renamed into place only when
  // complete. A read-only destination is not replaced, as under DOS.
  dos::DosFile out;
  std::string temp_name;
  Result<dos::UniqueFile> created =
      dest_exists && IsReadOnly(destination)
          ? Result<dos::UniqueFile>(dos::DosFailure(dos::kAccessDenied, destination))
          : dos::CreateUniqueFile(dest_dir, "~ferro", ".tmp");
  if (created) {
    out = std::move(created->file);
    temp_name = std::move(created->name);
  } else {
    ReportCopyError(console, CopyStep::kCreate, destination);
    failed = dos::DosFailure(created.dos_error(), "the copy cannot be created");
  }
  dos::DosFile in;
  if (Status opened = in.Open(source, dos::OpenMode::kRead); !opened) {
    ReportCopyError(console, CopyStep::kOpenSource, source);
    failed = dos::DosFailure(opened.dos_error(), "the source cannot be opened");
  }
  if (!failed) {
    console.Line(std::string(source) + "  ->>>>  " + std::string(destination));
    std::vector<char> buffer(1 << 16);
    for (;;) {
      Result<size_t> got = in.Read(buffer.data(), buffer.size());
      if (!got) {
        failed = dos::DosFailure(got.dos_error(), "the source cannot be read");
        break;
      }
      if (*got == 0) break;
      if (Status w = out.Write(buffer.data(), *got); !w) {
        failed = dos::DosFailure(w.dos_error(), "the copy cannot be written");
        break;
      }
    }
    if (!failed) {
      if (Status closed = out.Close(); !closed)
        failed = dos::DosFailure(closed.dos_error(), "the copy cannot be written");
    }
    if (!failed) {
      Status renamed = dos::MoveByRename(temp_name, destination, ReplaceOf(overwrite));
      if (!renamed) failed = dos::DosFailure(renamed.dos_error(), "the copy cannot take its name");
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

Status MoveFoundFileNoReplace(Console& console, const dos::EntryFacts& found,
                              std::string_view source, std::string_view destination,
                              std::optional<dos::ResolvedPath>* moved_to) {
  // When the rename works, the destination directory and the source were
  // there and no file had the destination's name: every check of CopyFile
  // would have passed, and their looks are saved. When it fails nothing
  // moved, and CopyFile runs its checks as always.
  if (Result<dos::ResolvedPath> moved =
          dos::MoveByRenameTo(dos::PlaceOf(found), destination, dos::Replace::kNo)) {
    TellMoved(console, source, destination, *moved);
    *moved_to = std::move(moved).value();
    return {};
  }
  return CopyFile(console, source, destination, Overwrite::kNo, RemoveSource::kYes);
}
