// Name lookups inside the platform layer that know what the name is for.
//
// A name about to be made (a rename's target, a file created) and a name
// expected to exist are looked up alike, without regard to case, in the
// kept listing of their directory (host_path.cpp). They differ when that
// listing was taken, or last changed by us, within one tick of the
// directory's clock: another program's change in that tick leaves the
// directory's time as it was. A name expected to exist that such a listing
// lacks is looked for again in a fresh reading (in a directory of hundreds
// of entries at most once a tick, so a large directory we keep changing is
// not read again for every miss); a name about to be made is
// not, since the call that makes it never replaces a file it did not mean
// to (exclusive creates, renames without replace) and a busy directory
// would otherwise be read again for every new file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"
#include "platform/resolved_path.h"

namespace dos {

// One lookup of a name, for the resolve observer: held while a lookup
// runs, it tells the observer of the name unless an outer lookup already
// did (a lookup that tries the kept listing, the spelling and a full
// resolution is one).
class ResolverEntry {
 public:
  explicit ResolverEntry(std::string_view dos_name);
  ~ResolverEntry();
  ResolverEntry(const ResolverEntry&) = delete;
  ResolverEntry& operator=(const ResolverEntry&) = delete;
};

// A host path the resolver answered, as the value that says so.
inline ResolvedPath AsResolved(std::string host) { return ResolvedPath(std::move(host)); }

enum class LookupFor {
  kExisting,
  // Expected to exist, and just found missing as spelt: only other
  // spellings are worth a look.
  kExistingNotAsSpelt,
  kNew,
};

// ResolveHostPath for a name of that purpose.
HostPath ResolveHostPathFor(std::string_view dos_name, LookupFor purpose);

// The name as spelt, as a host path, without touching the disk: what
// ResolveHostPath answers when every component exists exactly so. Empty
// when the drive is not mapped or the name has "." or ".." components.
std::string SpeltHostPath(std::string_view dos_name);

// What ResolveHostPath answers for a name in a directory already resolved
// and kept, from that directory's watched listing alone (without a look at
// the disk, and without reading the change events unless they are due);
// "" when its directory is not kept. It may be stale: a call that finds it
// missing resolves again with kExistingNotAsSpelt.
std::string KeptHostPath(std::string_view dos_name);

// The spelling of the entry of host directory `host_dir` whose name is
// `leaf` without regard to case (an exact match wins), or "" when there is
// none (or the directory cannot be read).
std::string EntryNoCase(const std::string& host_dir, std::string_view leaf, LookupFor purpose);

// Starts watching a host directory that is about to be read whole; the
// watch to pass to KeepListing, none when it cannot be watched.
std::optional<int> StartWatching(const std::string& host_dir);

// Stops a watch StartWatching gave when no listing was kept with it.
void AbandonWatch(std::optional<int> watch);

// Keeps every name a full reading of a host directory found, the
// directory's time taken before the reading, as that directory's listing;
// with a watch started before the reading, the listing is kept exact by the
// directory's change events from then on.
void KeepListing(const std::string& host_dir, int64_t mtime_ns,
                 const std::vector<std::string>& names, std::optional<int> watch = std::nullopt);

// The names of a directory whose listing is watched, brought up to date
// (one read of the waiting events); false when it is not watched.
bool WatchedNames(const std::string& host_dir, std::vector<std::string>* names);

// The stamp of a directory's entries: two equal stamps mean no entry came
// or went between them but by our own changes made through this layer.
// For a watched directory our own changes leave it as it was, and taking
// it needs no look at the directory; otherwise it is the directory's
// modification time, which our own changes move too. 0 when the directory
// cannot be looked at.
int64_t DirectoryStamp(const std::string& host_dir);

// Whether our own changes move a stamp (a time), so that it must be taken
// again after each.
bool StampMovesWithOwnChanges(int64_t stamp);

// The stamp of the kept listing of a host directory, without a look at
// the directory: for a directory not watched, the time the listing was taken
// at or last brought up to by one of our own changes (which look at the time
// right after the change); 0 when no listing is kept.
int64_t KeptListingTime(const std::string& host_dir);

// With `per_step`, the change events of watched directories are read only
// when a lookup could be stale: at the first lookup after
// ExpectOutsideChanges, at a search, and when a name expected to exist is
// missing; not at every lookup (as they are without). For a run that marks
// its steps; our own changes are seen at once all the same.
void ReadOutsideChangesPerStep(bool per_step);

// Another program may have changed a directory since the last lookup (a
// new step of the run began, a program ran): the next lookup in a watched
// directory reads the waiting change events first.
void ExpectOutsideChanges();

// NoteDirectoryEntry for a rename: `from` gone, `to` there.
void NoteRenamedEntry(std::string_view from_host, std::string_view to_host);

}  // namespace dos
