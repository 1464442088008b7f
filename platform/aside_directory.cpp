#include "platform/aside_directory.h"

#include <unordered_map>
#include <vector>

#include "platform/exact_entry.h"
#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {
namespace {

// Each directory's subdirectory as this process knows it: its host path,
// ending in "/", or "" when it cannot be had.
std::unordered_map<std::string, std::string>& Known() {
  static std::unordered_map<std::string, std::string> known;
  return known;
}

std::string SubdirectoryOf(const std::string& host_dir) {
  std::string path;
  path.reserve(host_dir.size() + kAsideDirectoryName.size() + 1);
  path.append(host_dir).append(kAsideDirectoryName).push_back('/');
  return path;
}

void RemoveIfEmpty(const std::string& subdirectory) {
  std::string path = subdirectory.substr(0, subdirectory.size() - 1);
  // One that still holds a file (another program's, or a killed run's) stays.
  if (Sys().rmdir(path.c_str()) == 0) NoteDirectoryEntry(path, false);
}

}  // namespace

const std::string* AsideDirectoryFor(const std::string& host_dir) {
  auto& known = Known();
  if (auto it = known.find(host_dir); it != known.end())
    return it->second.empty() ? nullptr : &it->second;
  std::string subdirectory = SubdirectoryOf(host_dir);
  Status made = ExactMakeDirectory(subdirectory.substr(0, subdirectory.size() - 1));
  // A directory that is not there yet (spelt otherwise on the disk) is
  // asked about again once it has been found.
  if (!made && (made.dos_error() == kPathNotFound || made.dos_error() == kFileNotFound))
    return nullptr;
  std::string& kept = known[host_dir];
  if (made) kept = std::move(subdirectory);
  return kept.empty() ? nullptr : &kept;
}

void AsideDirectoryFailed(const std::string& host_dir, DosError error) {
  if (error == kPathNotFound || error == kFileNotFound)
    Known().erase(host_dir);
  else
    Known()[host_dir].clear();
}

void RemoveAsideDirectories() {
  for (const auto& [host_dir, subdirectory] : Known())
    if (!subdirectory.empty()) RemoveIfEmpty(subdirectory);
  Known().clear();
}

int ClearAsideDirectory(const std::string& host_dir, bool (*stray)(const std::string& name)) {
  const std::string subdirectory = SubdirectoryOf(host_dir);
  std::vector<std::string> names;
  if (!ExactDirectoryNames(subdirectory, &names)) return 0;
  int removed = 0;
  for (const std::string& name : names)
    if (stray(name) && ExactDelete(subdirectory + name).ok()) ++removed;
  RemoveIfEmpty(subdirectory);
  Known().erase(host_dir);
  return removed;
}

}  // namespace dos
