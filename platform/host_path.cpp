#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/directory_watch.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/name_lookup.h"
#include "platform/name_set.h"
#include "platform/syscalls.h"
#include "platform/temporary_names.h"

namespace dos {

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

namespace {

std::map<char, std::string>& SettingsDrives() {
  static std::map<char, std::string> drives;
  return drives;
}

}  // namespace

void SetDriveMappings(const std::map<char, std::string>& drives) { SettingsDrives() = drives; }

void SetEnvUnlessSet(const char* name, const std::string& value) {
  if (!value.empty()) setenv(name, value.c_str(), 0);
}

std::string DriveRoot(char letter) {
  char var[] = "FERRO_DRIVE_X";
  var[12] = UpperAscii(letter);
  std::string root = GetEnv(var);
  if (root.empty()) {
    auto it = SettingsDrives().find(UpperAscii(letter));
    if (it != SettingsDrives().end()) root = it->second;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

namespace {

std::string HostCwd() {
  std::vector<char> buf(4096);
  if (!Sys().getcwd(buf.data(), buf.size())) return ".";
  return std::string(buf.data());
}

bool Exists(const std::string& path) {
  struct stat st;
  return Sys().lstat(path.c_str(), &st) == 0;
}

// Case-insensitive lookups read the whole directory, which is costly in a
// directory of thousands of files (an inbound, a netmail directory). So
// each directory's names are kept, upper-cased, with the directory's
// modification time, and read again when that time changes. File times move
// in coarse clock ticks, so a listing read (or changed by us) within a tick
// of the directory's last change could miss another program's change made
// later in the same tick: such a listing is not trusted, and a name expected
// to exist that it lacks is looked for in a fresh reading (name_lookup.h).
constexpr int64_t kClockTickNs = int64_t{20} * 1000000;
// Below this many entries a directory is read again at every miss that an
// untrusted listing gives (cheaper than guessing spellings).
constexpr size_t kSmallDirectory = 512;

// Hash and equality of names without regard to (ASCII) case.
struct NoCaseHasher {
  using is_transparent = void;  // looked up by string_view, without a copy
  size_t operator()(std::string_view name) const { return NoCaseHash(name); }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }
};

struct DirListing {
  int64_t mtime_ns = 0;
  int64_t read_ns = 0;  // when the directory was last read whole
  size_t entries = 0;   // how many names that reading found
  bool trusted = false;
  // Every name in the directory, found without regard to case: one entry
  // a name, so that an outbound of a hundred thousand TICs stays small.
  NameSet names;

  // A watched listing (directory_watch.h) is kept exact by the change
  // events and never looks at the directory's time.
  std::optional<int> watch;
  uint32_t serial = 0;           // which watched listing this is
  uint32_t foreign_changes = 0;  // events that none of our own changes explain
  // Our own changes whose events have not come yet, in order: name, whether
  // it now exists.
  std::deque<std::pair<std::string, bool>> expected;
  uint64_t last_used = 0;  // when a lookup last used it, to choose which to let go
};

// Host path hashed as it is, looked up by a part of a longer path without a
// copy of it.
struct PathHasher {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
};
using ListingMap = std::unordered_map<std::string, DirListing, PathHasher, std::equal_to<>>;

ListingMap& Listings() {
  static ListingMap listings;
  return listings;
}

// The keys (host paths) of the listings each watch keeps: one directory
// may be named in more than one way.
std::unordered_map<int, std::vector<std::string>>& WatchedKeys() {
  static std::unordered_map<int, std::vector<std::string>> keys;
  return keys;
}

uint32_t g_next_serial = 0;

// Directories resolved once and kept: a DOS directory spelt as configured
// ("/SRV/FIDO/OUT") -> the host directory it names ("/srv/fido/out"). Each
// parent along the way is watched, so the answer holds until an entry of
// that spelling comes or goes in one of them (a directory renamed, removed,
// or one spelt exactly made beside it), which the change events tell.
// Without them every lookup in a node stored upper-cased over lower-case
// directories tried each component as spelt, failed, and searched again.
// Looked up by a part of a longer path, without a copy of it.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
};
using ResolvedDirMap = std::unordered_map<std::string, std::string, PathHash, std::equal_to<>>;

ResolvedDirMap& ResolvedDirs() {
  static ResolvedDirMap dirs;
  return dirs;
}

// The parents watched for them: host directory -> watch. Their keys among
// a watch's keys start with "\0", which no listing's key does.
std::unordered_map<std::string, int>& WatchedParents() {
  static std::unordered_map<std::string, int> parents;
  return parents;
}

// What the resolved directories depend on: a parent's listing key, "\0",
// and the upper-cased name matched in it.
std::unordered_set<std::string>& ResolvedDeps() {
  static std::unordered_set<std::string> deps;
  return deps;
}

// The names among them, whatever the directory: most changes name none,
// and are passed over without a key being made.
std::unordered_set<std::string, NoCaseHasher, NoCaseEqual>& ResolvedDepNames() {
  static std::unordered_set<std::string, NoCaseHasher, NoCaseEqual> names;
  return names;
}

std::string DepKey(const std::string& key, const std::string& upper) {
  std::string dep = key;
  dep += '\0';
  dep += upper;
  return dep;
}

void ForgetWatch(const std::string& key, int watch);

// Counts the times the resolved directories were dropped: an answer made
// from them holds while it is unchanged.
uint64_t g_resolved_generation = 0;

void ForgetResolvedDirs() {
  ++g_resolved_generation;
  ResolvedDirs().clear();
  ResolvedDeps().clear();
  ResolvedDepNames().clear();
  auto parents = std::move(WatchedParents());
  WatchedParents().clear();
  for (const auto& [dir, watch] : parents) ForgetWatch(std::string(1, '\0') + dir, watch);
}

// An entry named `leaf` came or went in the directory of listing `key`.
void NoteNameChanged(std::string_view key, std::string_view leaf) {
  if (ResolvedDepNames().count(leaf) > 0 &&
      ResolvedDeps().count(DepKey(std::string(key), UpperAscii(leaf))) > 0)
    ForgetResolvedDirs();
}

// Change events are read before every lookup in a watched directory,
// unless the run reads them per step: then only when another program may
// have changed something since the last reading (a new step began, a
// program ran), and when a lookup or a search could be answered wrong
// without them.
bool g_per_step = false;
bool g_outside_changes_may_wait = true;

void DropAllListings() {
  ++g_resolved_generation;
  Listings().clear();
  WatchedKeys().clear();
  ResolvedDirs().clear();
  ResolvedDeps().clear();
  ResolvedDepNames().clear();
  WatchedParents().clear();
  StopWatchingAll();
}

// Stops a listing's watch once no other listing of that directory needs it.
void ForgetWatch(const std::string& key, int watch) {
  auto it = WatchedKeys().find(watch);
  if (it == WatchedKeys().end()) return;
  auto& keys = it->second;
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
  if (keys.empty()) {
    WatchedKeys().erase(it);
    StopWatching(watch);
  }
}

void EraseListing(ListingMap::iterator it) {
  if (it == Listings().end()) return;
  if (it->second.watch) ForgetWatch(it->first, *it->second.watch);
  Listings().erase(it);
}

void ApplyToListing(DirListing& listing, std::string_view leaf, bool exists);

uint64_t g_uses = 0;

// At most this many listings are kept; the one used longest ago goes first,
// so the few busy directories of a run (inbound, outbound, netmail) stay.
constexpr size_t kMostListings = 64;

void MakeRoomForListing() {
  auto& listings = Listings();
  while (listings.size() >= kMostListings) {
    auto oldest = listings.begin();
    for (auto it = listings.begin(); it != listings.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    EraseListing(oldest);
  }
}

// Every event is applied, in order, whoever made it: the listing ends as
// the directory is. Whether it was ours only decides the stamp.
void ApplyEvent(DirListing& listing, const std::string& name, bool exists) {
  ApplyToListing(listing, name, exists);
  auto ours = std::find_if(listing.expected.begin(), listing.expected.end(),
                           [&](const std::pair<std::string, bool>& change) {
                             return change.second == exists && change.first == name;
                           });
  if (ours != listing.expected.end()) {
    // What came before it made no event (a create that found the file
    // there, say): nothing more will come for it.
    listing.expected.erase(listing.expected.begin(), ours + 1);
  } else {
    ++listing.foreign_changes;
  }
}

// Brings every watched listing up to date with the events waiting (one
// read). A listing whose directory went, or all of them when events were
// lost, is dropped and read again when next needed.
void ApplyWatchEvents() {
  if (WatchedKeys().empty()) return;
  g_outside_changes_may_wait = !g_per_step;
  // The vector of the last reading is taken again, its room with it, so a
  // reading makes no allocation of its own (a reading within this one, if
  // any, gets a new one).
  static std::vector<WatchEvent> spare;
  struct Kept {
    std::vector<WatchEvent> events = std::move(spare);
    ~Kept() {
      events.clear();
      spare = std::move(events);
    }
  } kept;
  std::vector<WatchEvent>& events = kept.events;
  events.clear();
  if (!ReadWatchEvents(&events)) {
    DropAllListings();
    return;
  }
  for (const WatchEvent& e : events) {
    if (e.kind == WatchEvent::Kind::kEventsLost) {
      DropAllListings();
      return;
    }
    if (e.kind == WatchEvent::Kind::kAppeared || e.kind == WatchEvent::Kind::kGone) {
      if (IsOwnTemporaryLeaf(e.name)) continue;
    }
    auto keys = WatchedKeys().find(e.watch);
    if (keys == WatchedKeys().end()) continue;
    // Applying an event to listings leaves the watches as they are: their
    // keys are walked in place. What may forget a watch (a directory gone,
    // a resolved directory's parent) walks a copy.
    const bool in_place = e.kind != WatchEvent::Kind::kDirectoryGone &&
                          std::none_of(keys->second.begin(), keys->second.end(),
                                       [](const std::string& key) { return key[0] == '\0'; });
    if (in_place) {
      const bool exists = e.kind == WatchEvent::Kind::kAppeared;
      for (const std::string& key : keys->second) {
        auto it = Listings().find(key);
        if (it != Listings().end()) ApplyEvent(it->second, e.name, exists);
      }
      continue;
    }
    const std::vector<std::string> watch_keys = keys->second;
    if (e.kind == WatchEvent::Kind::kDirectoryGone) {
      for (const std::string& key : watch_keys) {
        if (key[0] == '\0') {
          ForgetResolvedDirs();
          continue;
        }
        auto it = Listings().find(key);
        if (it != Listings().end()) EraseListing(it);
      }
      continue;
    }
    const bool exists = e.kind == WatchEvent::Kind::kAppeared;
    for (const std::string& key : watch_keys) {
      if (key[0] == '\0') {
        NoteNameChanged(key.substr(1), e.name);
        continue;
      }
      auto it = Listings().find(key);
      if (it != Listings().end()) ApplyEvent(it->second, e.name, exists);
    }
  }
}

// The watched listing of `key` brought up to date (with the events waiting
// when they are due, or always when `read_events`), or nullptr when the
// directory is not watched (or no longer is).
DirListing* CurrentWatchedListing(const std::string& key, bool read_events = false) {
  auto it = Listings().find(key);
  if (it == Listings().end() || !it->second.watch) return nullptr;
  if (read_events || g_outside_changes_may_wait) {
    // The events may have dropped listings: the key is looked up again.
    ApplyWatchEvents();
    it = Listings().find(key);
    if (it == Listings().end() || !it->second.watch) return nullptr;
  }
  it->second.last_used = ++g_uses;
  return &it->second;
}

// Makes `listing` the watched listing `key` of watch `watch`.
void AdoptWatch(const std::string& key, std::optional<int> watch, DirListing* listing) {
  if (!watch) return;
  listing->watch = watch;
  listing->serial = ++g_next_serial;
  listing->trusted = true;
  auto& keys = WatchedKeys()[*watch];
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MtimeNs(const struct stat& st) {
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool ReadListing(const std::string& key, int64_t mtime, DirListing* listing) {
  // The watch is taken before the reading, so that no change after it is
  // missed (one before it that the reading already shows is applied again,
  // which changes nothing). Watching a known directory again gives its old
  // number, whose events go to every listing kept for it.
  std::optional<int> watch = listing->watch ? listing->watch : WatchDirectory(key);
  DIR* d = Sys().opendir(key.c_str());
  if (!d) {
    if (!listing->watch) AbandonWatch(watch);
    return false;
  }
  listing->names.clear();
  listing->mtime_ns = mtime;
  size_t entries = 0;
  while (struct dirent* e = Sys().readdir(d)) {
    if (!IsOwnTemporaryLeaf(e->d_name)) listing->names.insert(e->d_name);
    ++entries;
  }
  Sys().closedir(d);
  listing->read_ns = NowNs();
  listing->entries = entries;
  listing->trusted = listing->read_ns - mtime > kClockTickNs;
  if (!listing->watch) AdoptWatch(key, watch, listing);
  listing->trusted = listing->trusted || listing->watch.has_value();
  return true;
}

std::string Join(const std::string& base, std::string_view comp) {
  if (base.empty()) return std::string(comp);
  if (base.back() == '/') return base + std::string(comp);
  return base + "/" + std::string(comp);
}

// The spelling a listing gives for the entries of `name`: an exact match of
// `name` wins, else the smallest, so the answer is stable; "" for none.
std::string Chosen(const DirListing& listing, std::string_view name) {
  if (listing.names.contains(name)) return std::string(name);
  return std::string(listing.names.SmallestSpelling(name));
}

// The entry of `dir` that matches `name` without regard to case, or "".
// When several do, an exact match wins, else the smallest spelling, so the
// answer is stable. *is_dir tells whether `dir` is a directory at all.
std::string FindNoCase(const std::string& dir, std::string_view name, LookupFor purpose,
                       bool* is_dir = nullptr) {
  if (is_dir) *is_dir = false;
  const std::string key = dir.empty() ? "." : dir;
  if (const DirListing* watched = CurrentWatchedListing(key)) {
    if (is_dir) *is_dir = true;
    std::string chosen = Chosen(*watched, name);
    // Read per step, the listing may lack what another program made since.
    if (!chosen.empty() || purpose == LookupFor::kNew || !g_per_step) return chosen;
    watched = CurrentWatchedListing(key, true);
    return watched ? Chosen(*watched, name) : std::string();
  }
  struct stat st;
  if (Sys().stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  if (is_dir) *is_dir = true;
  int64_t mtime = MtimeNs(st);
  auto& listings = Listings();
  auto it = listings.find(key);
  bool fresh = false;
  if (it == listings.end() || it->second.mtime_ns != mtime) {
    if (it != listings.end()) EraseListing(it);
    MakeRoomForListing();
    DirListing listing;
    if (!ReadListing(key, mtime, &listing)) return {};
    it = listings.insert_or_assign(key, std::move(listing)).first;
    fresh = true;
  }
  it->second.last_used = ++g_uses;
  std::string chosen = Chosen(it->second, name);
  if (!fresh && !it->second.trusted) {
    // An untrusted listing may lack another program's change of the same
    // tick: a spelling it gives is looked at before it is given out, and a
    // name expected to exist that it lacks is looked for in a fresh reading.
    // A large directory that we keep changing would otherwise be read
    // again at every such miss; it is read at most once a tick, so what
    // another program made in it is seen within one tick.
    bool may_read_again =
        it->second.entries < kSmallDirectory || NowNs() - it->second.read_ns > kClockTickNs;
    bool stale =
        chosen.empty() ? purpose != LookupFor::kNew && may_read_again : !Exists(Join(key, chosen));
    if (stale) {
      if (!ReadListing(key, mtime, &it->second)) {
        EraseListing(it);
        return {};
      }
      chosen = Chosen(it->second, name);
    }
  }
  return chosen;
}

// The watched listing of host directory `key`, read now when none is kept;
// nullptr when it is not a directory or cannot be watched.
DirListing* WatchedListingOf(const std::string& key) {
  if (DirListing* watched = CurrentWatchedListing(key)) return watched;
  if (Listings().count(key) > 0) return nullptr;  // kept, but not watched
  struct stat st;
  if (Sys().stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  MakeRoomForListing();
  DirListing listing;
  if (!ReadListing(key, MtimeNs(st), &listing)) return nullptr;
  listing.last_used = ++g_uses;
  auto it = Listings().insert_or_assign(key, std::move(listing)).first;
  return it->second.watch ? &it->second : nullptr;
}

// Watches `dir` as the parent of resolved directories; false when it
// cannot be watched.
bool WatchParent(const std::string& dir) {
  if (WatchedParents().count(dir) > 0) return true;
  std::optional<int> watch = WatchDirectory(dir);
  if (!watch) return false;
  WatchedParents()[dir] = *watch;
  WatchedKeys()[*watch].push_back(std::string(1, '\0') + dir);
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return Sys().stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host directory that absolute, clean `spelt` (no trailing "/")
// names, each component matched without regard to case (an exact match
// wins), from the resolved directories when it is there; "" when a
// component is missing or not a directory, or a parent on the way cannot be
// watched (the caller then takes the careful way).
std::string ResolvedDirectory(const std::string& spelt) {
  if (spelt == "/") return spelt;
  if (auto it = ResolvedDirs().find(spelt); it != ResolvedDirs().end()) return it->second;
  size_t slash = spelt.rfind('/');
  if (slash == std::string::npos || slash + 1 == spelt.size()) return {};
  const std::string parent = ResolvedDirectory(slash == 0 ? "/" : spelt.substr(0, slash));
  // The watch comes before the look, so that no change after it is missed.
  if (parent.empty() || !WatchParent(parent)) return {};
  const std::string_view comp = std::string_view(spelt).substr(slash + 1);
  const std::string upper = UpperAscii(comp);
  const std::string dep = DepKey(parent, upper);
  ResolvedDeps().insert(dep);
  ResolvedDepNames().insert(upper);
  // Spelt exactly, one look; else the parent's listing.
  std::string host = Join(parent, comp);
  if (!IsDirectory(host)) {
    DirListing* listing = WatchedListingOf(parent);
    const std::string chosen = listing ? Chosen(*listing, comp) : std::string();
    if (chosen.empty() || chosen == comp) return {};
    host = Join(parent, chosen);
    if (!IsDirectory(host)) return {};
  }
  // A listing let go meanwhile may have taken the resolved directories with
  // it: the answer is right now, but kept only while it holds.
  if (ResolvedDeps().count(dep) > 0) {
    std::string& kept = ResolvedDirs()[spelt];
    if (!kept.empty() && kept != host) ++g_resolved_generation;
    kept = host;
  }
  return host;
}

// Where a DOS name starts on the host: its base directory ("" = the
// current one) and the rest; false for an unmapped drive.
bool SplitBase(std::string_view dos_name, std::string* base, std::string_view* rest) {
  base->clear();
  *rest = dos_name;
  if (HasDrive(dos_name)) {
    std::string root = DriveRoot(dos_name[0]);
    if (root.empty()) return false;
    rest->remove_prefix(2);
    if (!rest->empty() && IsSeparator((*rest)[0])) {
      *base = root;
    } else {
      // Drive-relative: the current directory when it lies on that drive.
      std::string cwd = HostCwd();
      *base = (cwd == root || cwd.rfind(root + "/", 0) == 0) ? cwd : root;
    }
  } else if (!rest->empty() && IsSeparator((*rest)[0])) {
    *base = "/";
  }
  return true;
}

// The base and rest joined with "/" and no doubled separators; "" when a
// component starts with "." (".", "..", and hidden names, which take the
// careful way).
std::string SpeltFrom(const std::string& base, std::string_view rest) {
  // One pass, written straight into room made once: every lookup of a name
  // comes here. Runs of separators are one "/" as they go in; whether a
  // component starts with "." reads the same before and after that.
  std::string clean(base.size() + rest.size() + 2, '\0');
  char* const start = clean.data();
  char* out = start;
  auto put = [&out, start](char c) {
    if (c != '/' || out == start || out[-1] != '/') *out++ = c;
  };
  for (char c : base) put(c);
  if (!base.empty() && base.back() != '/' && !rest.empty() && !IsSeparator(rest[0])) put('/');
  for (char c : rest) put(IsSeparator(c) ? '/' : c);
  const bool trailing = !rest.empty() && IsSeparator(rest.back());
  if (trailing && out != start && out[-1] != '/') *out++ = '/';
  clean.resize(size_t(out - start));
  if (clean.empty() || clean.find("/.") != std::string::npos || clean == "." || clean == ".." ||
      clean.rfind("./", 0) == 0 || clean.rfind("../", 0) == 0)
    return {};
  if (!trailing && clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

}  // namespace

namespace {
ResolveObserver g_resolve_observer = nullptr;
int g_lookup_depth = 0;
}  // namespace

void SetResolveObserver(ResolveObserver observer) { g_resolve_observer = observer; }

ResolverEntry::ResolverEntry(std::string_view dos_name) {
  if (g_lookup_depth++ == 0 && g_resolve_observer) g_resolve_observer(dos_name);
}

ResolverEntry::~ResolverEntry() { --g_lookup_depth; }

std::string SpeltHostPath(std::string_view dos_name) {
  ResolverEntry entry(dos_name);
  std::string base;
  std::string_view rest;
  if (!SplitBase(dos_name, &base, &rest)) return {};
  return SpeltFrom(base, rest);
}

std::string KeptHostPath(std::string_view dos_name) {
  ResolverEntry entry(dos_name);
  // A directory from the root asked for again (every TIC written asks for
  // the outbound's) is answered as last time while no resolved directory
  // was dropped: the answer depends on nothing else.
  static struct {
    std::string dos, host;
    uint64_t generation = 0;
  } last;
  const bool rooted_directory =
      dos_name.size() > 1 && IsSeparator(dos_name.front()) && IsSeparator(dos_name.back());
  if (rooted_directory && !last.host.empty() && last.generation == g_resolved_generation &&
      last.dos == dos_name)
    return last.host;
  std::string base;
  std::string_view rest;
  if (!SplitBase(dos_name, &base, &rest)) return {};
  const std::string clean = SpeltFrom(base, rest);
  if (clean.size() < 2 || clean[0] != '/') return {};
  if (clean.back() == '/') {
    auto dir = ResolvedDirs().find(std::string_view(clean).substr(0, clean.size() - 1));
    if (dir == ResolvedDirs().end()) return {};
    std::string host = dir->second + "/";
    if (rooted_directory) last = {std::string(dos_name), host, g_resolved_generation};
    return host;
  }
  const size_t slash = clean.rfind('/');
  auto dir = ResolvedDirs().find(slash == 0 ? std::string_view("/")
                                            : std::string_view(clean).substr(0, slash));
  if (dir == ResolvedDirs().end()) return {};
  const std::string host_dir = dir->second;  // reading events may forget it
  const DirListing* listing = CurrentWatchedListing(host_dir);
  if (!listing) return {};
  const std::string_view leaf = std::string_view(clean).substr(slash + 1);
  const std::string chosen = Chosen(*listing, leaf);
  return Join(host_dir, chosen.empty() ? std::string(leaf) : chosen);
}

namespace {

std::string KeyOf(const std::string& host_dir) {
  std::string key = host_dir.empty() ? "." : host_dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// A watched listing's stamp: negative, so that it never equals a time.
int64_t WatchedStamp(const DirListing& listing) {
  return -((int64_t(listing.serial) << 32) | int64_t(listing.foreign_changes)) - 1;
}

}  // namespace

int64_t KeptListingTime(const std::string& host_dir) {
  auto it = Listings().find(KeyOf(host_dir));
  if (it == Listings().end()) return 0;
  return it->second.watch ? WatchedStamp(it->second) : it->second.mtime_ns;
}

int64_t DirectoryStamp(const std::string& host_dir) {
  std::string key = KeyOf(host_dir);
  if (const DirListing* watched = CurrentWatchedListing(key)) return WatchedStamp(*watched);
  struct stat st;
  if (Sys().stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return MtimeNs(st);
}

bool StampMovesWithOwnChanges(int64_t stamp) { return stamp > 0; }

std::optional<int> StartWatching(const std::string& host_dir) {
  return WatchDirectory(KeyOf(host_dir));
}

void AbandonWatch(std::optional<int> watch) {
  if (watch && WatchedKeys().count(*watch) == 0) StopWatching(*watch);
}

bool WatchedNames(const std::string& host_dir, std::vector<std::string>* names) {
  // A search is answered with what is there now, another program's
  // files included.
  const DirListing* watched = CurrentWatchedListing(KeyOf(host_dir), true);
  if (!watched) return false;
  *names = watched->names.All();
  return true;
}

void KeepListing(const std::string& host_dir, int64_t mtime_ns,
                 const std::vector<std::string>& names, std::optional<int> watch) {
  std::string key = KeyOf(host_dir);
  DirListing listing;
  listing.mtime_ns = mtime_ns;
  for (const std::string& name : names)
    if (!IsOwnTemporaryLeaf(name)) listing.names.insert(name);
  listing.read_ns = NowNs();
  listing.entries = names.size();
  listing.trusted = listing.read_ns - mtime_ns > kClockTickNs;
  auto& listings = Listings();
  if (auto old = listings.find(key); old != listings.end()) {
    // The old listing's watch, if any, is this one's: keep it running.
    if (old->second.watch && old->second.watch != watch) ForgetWatch(key, *old->second.watch);
    listings.erase(old);
  }
  // A watch shared with another listing of the same directory stops when
  // the last of them is let go.
  const bool shared = watch && WatchedKeys().count(*watch) > 0;
  MakeRoomForListing();
  if (shared && WatchedKeys().count(*watch) == 0) watch.reset();
  listing.last_used = ++g_uses;
  AdoptWatch(key, watch, &listing);
  listings.insert_or_assign(key, std::move(listing));
}

void ReadOutsideChangesPerStep(bool per_step) {
  g_per_step = per_step;
  g_outside_changes_may_wait = true;
}

void ExpectOutsideChanges() { g_outside_changes_may_wait = true; }

std::string EntryNoCase(const std::string& host_dir, std::string_view leaf, LookupFor purpose) {
  std::string dir = host_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return FindNoCase(dir, leaf, purpose);
}

HostPath ResolveHostPath(std::string_view dos_name) {
  return ResolveHostPathFor(dos_name, LookupFor::kExisting);
}

HostPath ResolveHostPathFor(std::string_view dos_name, LookupFor purpose) {
  ResolverEntry entry(dos_name);
  HostPath result;
  std::string base;  // host directory the rest is relative to; "" = cwd
  std::string_view rest;
  if (!SplitBase(dos_name, &base, &rest)) {
    result.error = kInvalidDrive;
    return result;
  }
  bool trailing = !rest.empty() && IsSeparator(rest.back());
  if (std::string clean = SpeltFrom(base, rest); !clean.empty()) {
    size_t slash = clean.rfind('/');
    bool leaf_only = !trailing && slash != std::string::npos && slash + 1 < clean.size();
    std::string parent = !leaf_only ? std::string() : slash == 0 ? "/" : clean.substr(0, slash);
    // In a resolved directory, the name is looked up in its watched
    // listing alone: no look at the disk.
    if (leaf_only && clean[0] == '/') {
      if (std::string host_dir = ResolvedDirectory(parent); !host_dir.empty()) {
        const std::string_view leaf = std::string_view(clean).substr(slash + 1);
        const bool miss_matters = purpose != LookupFor::kNew;
        DirListing* listing =
            CurrentWatchedListing(host_dir, purpose == LookupFor::kExistingNotAsSpelt);
        // A directory not listed yet is read whole only when the name is not
        // there as spelt (as below): a name there needs one look alone.
        if (!listing) {
          std::string exact = Join(host_dir, std::string(leaf));
          if (purpose != LookupFor::kExistingNotAsSpelt && Exists(exact)) {
            result.path = std::move(exact);
            return result;
          }
          listing = WatchedListingOf(host_dir);
        }
        std::string chosen = listing ? Chosen(*listing, leaf) : std::string();
        if (listing && chosen.empty() && miss_matters && g_per_step) {
          listing = CurrentWatchedListing(host_dir, true);
          if (listing) chosen = Chosen(*listing, leaf);
        }
        if (listing) {
          result.path = Join(host_dir, chosen.empty() ? std::string(leaf) : chosen);
          return result;
        }
      }
    } else if (trailing && clean.size() > 1 && clean[0] == '/') {
      if (std::string host_dir = ResolvedDirectory(clean.substr(0, clean.size() - 1));
          !host_dir.empty()) {
        result.path = host_dir + "/";
        return result;
      }
    }
    // A name about to be made in a directory whose listing is kept is
    // answered from the listing alone (one look at the directory's time):
    // in a busy outbound or netmail directory most names looked up are new.
    bool from_listing = leaf_only && purpose == LookupFor::kNew && Listings().count(parent) > 0;
    // Fast path: spelt as given, the whole name exists, so every component
    // matches exactly (and an exact match wins).
    if (!from_listing && purpose != LookupFor::kExistingNotAsSpelt && Exists(clean)) {
      result.path = clean;
      return result;
    }
    // The usual miss: a last component that is not there as spelt, in a
    // directory that is. Only that component needs a search.
    if (leaf_only) {
      std::string_view leaf = std::string_view(clean).substr(slash + 1);
      bool parent_is_dir = false;
      std::string other = FindNoCase(parent, leaf, purpose, &parent_is_dir);
      if (parent_is_dir) {
        result.path = other.empty() ? clean : Join(parent, other);
        return result;
      }
    }
  }
  std::string path = base;
  bool resolving = true;  // false once a component does not exist
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j == i) break;
    std::string_view comp = rest.substr(i, j - i);
    i = j;
    if (comp == "." || comp == "..") {
      path = Join(path, comp);
      continue;
    }
    std::string exact = Join(path, comp);
    if (resolving && !Exists(exact)) {
      std::string other = FindNoCase(path, comp, j < rest.size() ? LookupFor::kExisting : purpose);
      // (kExistingNotAsSpelt only skips the look at the whole name above.)
      if (!other.empty()) {
        path = Join(path, other);
        continue;
      }
      resolving = false;
    }
    path = exact;
  }
  if (path.empty()) path = ".";
  if (trailing && path.back() != '/') path += '/';
  result.path = path;
  return result;
}

namespace {

// The directory of a host path and its last component, as parts of it.
void SplitLeaf(std::string_view host_path, std::string_view* parent, std::string_view* leaf) {
  std::string_view path = host_path;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = LastSlash(path);
  if (slash == std::string_view::npos)
    *parent = ".";
  else
    *parent = slash == 0 ? std::string_view("/") : path.substr(0, slash);
  *leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ApplyToListing(DirListing& listing, std::string_view leaf, bool exists) {
  if (exists)
    listing.names.insert(leaf);
  else
    (void)listing.names.erase(leaf);
}

// A change of ours to a watched directory: its event is applied when it
// comes, and does not move the directory's stamp. The events of a change
// that made none (a create over an existing file) are forgotten when a later
// one of ours comes; a long row of them says the events are not coming.
void ExpectOwnChange(DirListing& listing, std::string_view leaf, bool exists) {
  if (listing.expected.size() >= 4096) listing.expected.pop_front();
  listing.expected.emplace_back(leaf, exists);
}

}  // namespace

namespace {

// Our own changes to one directory, each a name and whether it now exists.
// A watched listing expects their events; another follows them and takes
// the directory's time, with one look at it.
void NoteChangesIn(std::string_view parent,
                   std::initializer_list<std::pair<std::string_view, bool>> changes) {
  auto it = Listings().find(parent);
  if (it == Listings().end()) return;
  if (it->second.watch) {
    // Applied at once, so that a lookup before the events are read sees
    // it; the events, applied again in order when read, leave the same.
    for (const auto& [leaf, exists] : changes) {
      if (IsOwnTemporaryLeaf(leaf)) continue;
      ExpectOwnChange(it->second, leaf, exists);
      ApplyToListing(it->second, leaf, exists);
      NoteNameChanged(parent, leaf);
    }
    return;
  }
  struct stat st;
  if (Sys().stat(it->first.c_str(), &st) != 0) {
    EraseListing(it);
    return;
  }
  for (const auto& [leaf, exists] : changes)
    if (!IsOwnTemporaryLeaf(leaf)) ApplyToListing(it->second, leaf, exists);
  // The listing now holds the directory as our change left it, as far as
  // we know: another program's change in the same tick would not have moved
  // the time, so the listing is trusted only once that tick has passed.
  int64_t mtime = MtimeNs(st);
  it->second.trusted = it->second.trusted && NowNs() - mtime > kClockTickNs;
  it->second.mtime_ns = mtime;
}

}  // namespace

void NoteRenamedEntry(std::string_view from_host, std::string_view to_host) {
  NoteTemporaryGone(from_host);
  std::string_view from_parent, from_leaf, to_parent, to_leaf;
  SplitLeaf(from_host, &from_parent, &from_leaf);
  SplitLeaf(to_host, &to_parent, &to_leaf);
  if (from_parent == to_parent) {
    NoteChangesIn(from_parent, {{from_leaf, false}, {to_leaf, true}});
    return;
  }
  NoteChangesIn(from_parent, {{from_leaf, false}});
  NoteChangesIn(to_parent, {{to_leaf, true}});
}

void NoteDirectoryEntry(std::string_view host_path, bool exists) {
  if (!exists) NoteTemporaryGone(host_path);
  std::string_view parent, leaf;
  SplitLeaf(host_path, &parent, &leaf);
  NoteChangesIn(parent, {{leaf, exists}});
}

std::string DosFormOfHostPath(std::string_view host_path) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(letter);
    if (root.empty()) continue;
    if (host_path == root ||
        (host_path.size() > root.size() && host_path.substr(0, root.size()) == root &&
         host_path[root.size()] == '/')) {
      std::string out;
      out += letter;
      out += ':';
      std::string_view tail = host_path.substr(root.size());
      if (tail.empty()) tail = "/";
      for (char c : tail) out += (c == '/') ? '\\' : UpperAscii(c);
      return out;
    }
  }
  return {};
}

std::string CurrentDirectoryDosForm() {
  std::string cwd = HostCwd();
  std::string dos = DosFormOfHostPath(cwd);
  if (!dos.empty()) {
    if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
    return dos;
  }
  return cwd;
}

}  // namespace dos
