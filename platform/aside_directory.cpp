#include "platform/aside_directory.h"

#include <dirent.h>

#include <unordered_map>
#include <vector>

#include "platform/exact_entry.h"
#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {
namespace {

// What this process knows of each directory's subdirectory.
struct Aside {
  bool usable = false;
  std::string subdirectory;  // the host path, ending in "/"
};

std::unordered_map<std::string, Aside>& Known() {
  static std::unordered_map<std::string, Aside> known;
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
    return it->second.usable ? &it->second.subdirectory : nullptr;
  std::string subdirectory = SubdirectoryOf(host_dir);
  Status made = ExactMakeDirectory(subdirectory.substr(0, subdirectory.size() - 1));
  if (made) {
    Aside& aside = known[host_dir];
    aside.usable = true;
    aside.subdirectory = std::move(subdirectory);
    return &aside.subdirectory;
  }
  // A directory that is not there yet (spelt otherwise on the disk) is
  // asked about again once it has been found.
  const DosError e = made.dos_error();
  if (e != kPathNotFound && e != kFileNotFound) known[host_dir].usable = false;
  return nullptr;
}

void AsideDirectoryFailed(const std::string& host_dir, DosError error) {
  if (error == kPathNotFound || error == kFileNotFound)
    Known().erase(host_dir);
  else
    Known()[host_dir].usable = false;
}

void RemoveAsideDirectories() {
  for (const auto& [host_dir, aside] : Known())
    if (aside.usable) RemoveIfEmpty(aside.subdirectory);
  Known().clear();
}

int ClearAsideDirectory(const std::string& host_dir, bool (*stray)(const std::string& name)) {
  const std::string subdirectory = SubdirectoryOf(host_dir);
  DIR* d = Sys().opendir(subdirectory.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> names;
  while (struct dirent* e = Sys().readdir(d))
    if (stray(e->d_name)) names.emplace_back(e->d_name);
  Sys().closedir(d);
  int removed = 0;
  for (const std::string& name : names)
    if (ExactDelete(subdirectory + name).ok()) ++removed;
  RemoveIfEmpty(subdirectory);
  Known().erase(host_dir);
  return removed;
}

}  // namespace dos
