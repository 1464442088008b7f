#include "platform/temporary_names.h"

#include <unistd.h>

#include <bitset>
#include <unordered_map>
#include <vector>

#include "platform/dos_name.h"

namespace dos {

namespace {

// One kind of temporary: a directory, a prefix and a suffix, with the
// names of that kind free again. A run makes a handful of kinds, so they
// are found by a look at each.
struct Kind {
  std::string dir;
  std::string prefix;
  std::string suffix;
  std::vector<std::string> free;
};

// Looked up by a caller's leaf without a copy of it.
struct LeafHash {
  using is_transparent = void;
  size_t operator()(std::string_view leaf) const { return std::hash<std::string_view>()(leaf); }
};

// A leaf given out: a fresh leaf goes to one kind only (the counter never
// repeats, and a free name is taken again in its own directory alone).
struct Given {
  size_t kind;
  bool made = false;  // a file of that name is there, made by us
};

struct Names {
  std::vector<Kind> kinds;
  // Every leaf given out; names are taken again once free, so a run gives
  // out a handful.
  std::unordered_map<std::string, Given, LeafHash, std::equal_to<>> given;
  // What every given leaf begins with and how long they are: most names a
  // directory's events bring are told apart from ours without a hash.
  std::bitset<256> first_chars;
  size_t shortest = std::string::npos;
  size_t longest = 0;
};

Names& State() {
  static Names names;
  return names;
}

size_t KindIndex(std::string_view host_dir, std::string_view prefix, std::string_view suffix) {
  std::vector<Kind>& kinds = State().kinds;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].dir == host_dir && kinds[i].prefix == prefix && kinds[i].suffix == suffix)
      return i;
  kinds.push_back({std::string(host_dir), std::string(prefix), std::string(suffix), {}});
  return kinds.size() - 1;
}

std::string_view DirOf(std::string_view host_path) {
  return host_path.substr(0, LastSlash(host_path) + 1);
}

std::string_view LeafOf(std::string_view host_path) {
  return host_path.substr(LastSlash(host_path) + 1);
}

}  // namespace

std::string NextTemporaryLeaf(const std::string& host_dir, std::string_view prefix,
                              std::string_view suffix) {
  Names& names = State();
  const size_t kind = KindIndex(host_dir, prefix, suffix);
  if (std::vector<std::string>& free = names.kinds[kind].free; !free.empty()) {
    std::string leaf = std::move(free.back());
    free.pop_back();
    return leaf;
  }
  // The process number is taken once: names stay distinct from another
  // run's, and a name costs no system call of its own.
  static const unsigned pid = unsigned(getpid()) % 100000;
  static unsigned counter = 0;
  std::string leaf = std::string(prefix) + std::to_string(pid) + "_" + std::to_string(counter++) +
                     std::string(suffix);
  names.given.emplace(leaf, Given{kind});
  names.first_chars.set(static_cast<unsigned char>(leaf[0]));
  names.shortest = std::min(names.shortest, leaf.size());
  names.longest = std::max(names.longest, leaf.size());
  return leaf;
}

namespace {

// The leaf's entry when it was given out; most other names are told apart
// by length and first character, without a hash.
Given* GivenEntry(std::string_view leaf) {
  Names& names = State();
  if (leaf.size() < names.shortest || leaf.size() > names.longest ||
      !names.first_chars.test(static_cast<unsigned char>(leaf[0])))
    return nullptr;
  auto it = names.given.find(leaf);
  return it == names.given.end() ? nullptr : &it->second;
}

}  // namespace

bool IsOwnTemporaryLeaf(std::string_view leaf) { return GivenEntry(leaf) != nullptr; }

void NoteTemporaryMade(std::string_view host_path) {
  Given* given = GivenEntry(LeafOf(host_path));
  if (given != nullptr && State().kinds[given->kind].dir == DirOf(host_path)) given->made = true;
}

void NoteTemporaryGone(std::string_view host_path) {
  const std::string_view leaf = LeafOf(host_path);
  Given* given = GivenEntry(leaf);
  if (given == nullptr) return;
  Kind& kind = State().kinds[given->kind];
  if (!given->made || kind.dir != DirOf(host_path)) return;
  given->made = false;
  // A few free names per directory are all a run ever needs at once.
  if (kind.free.size() < 16) kind.free.emplace_back(leaf);
}

}  // namespace dos
