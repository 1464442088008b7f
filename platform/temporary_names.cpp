#include "platform/temporary_names.h"

#include <unistd.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dos {

namespace {

// Which kind of temporary a name is: its directory, prefix and suffix.
std::string KindOf(std::string_view host_dir, std::string_view prefix, std::string_view suffix) {
  std::string kind(host_dir);
  kind += '\0';
  kind += prefix;
  kind += '\0';
  kind += suffix;
  return kind;
}

// Looked up by a caller's path without a copy of it.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
};

struct Names {
  // Temporaries made and still there: host path -> kind.
  std::unordered_map<std::string, std::string, PathHash, std::equal_to<>> made;
  // Names free again, per kind.
  std::unordered_map<std::string, std::vector<std::string>> free;
  // Every leaf given out; names are taken again once free, so a run gives
  // out a handful.
  std::unordered_set<std::string, PathHash, std::equal_to<>> given;
};

Names& State() {
  static Names names;
  return names;
}

}  // namespace

std::string NextTemporaryLeaf(const std::string& host_dir, std::string_view prefix,
                              std::string_view suffix) {
  auto it = State().free.find(KindOf(host_dir, prefix, suffix));
  if (it != State().free.end() && !it->second.empty()) {
    std::string leaf = std::move(it->second.back());
    it->second.pop_back();
    return leaf;
  }
  // The process number is taken once: names stay distinct from another
  // run's, and a name costs no system call of its own.
  static const unsigned pid = unsigned(getpid()) % 100000;
  static unsigned counter = 0;
  std::string leaf = std::string(prefix) + std::to_string(pid) + "_" + std::to_string(counter++) +
                     std::string(suffix);
  State().given.insert(leaf);
  return leaf;
}

bool IsOwnTemporaryLeaf(std::string_view leaf) {
  const auto& given = State().given;
  return !given.empty() && given.find(leaf) != given.end();
}

void NoteTemporaryMade(const std::string& host_path, std::string_view prefix,
                       std::string_view suffix) {
  size_t slash = host_path.rfind('/');
  std::string_view dir = std::string_view(host_path).substr(0, slash + 1);
  State().made[host_path] = KindOf(dir, prefix, suffix);
}

void NoteTemporaryGone(std::string_view host_path) {
  Names& names = State();
  if (names.made.empty()) return;
  auto it = names.made.find(host_path);
  if (it == names.made.end()) return;
  size_t slash = host_path.rfind('/');
  std::vector<std::string>& free = names.free[it->second];
  // A few free names per directory are all a run ever needs at once.
  if (free.size() < 16) free.emplace_back(host_path.substr(slash + 1));
  names.made.erase(it);
}

}  // namespace dos
