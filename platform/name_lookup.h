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

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"

namespace dos {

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

// The spelling of the entry of host directory `host_dir` whose name is
// `leaf` without regard to case (an exact match wins), or "" when there is
// none (or the directory cannot be read).
std::string EntryNoCase(const std::string& host_dir, std::string_view leaf, LookupFor purpose);

// Keeps every name a full reading of a host directory found, the
// directory's time taken before the reading, as that directory's listing.
void KeepListing(const std::string& host_dir, int64_t mtime_ns,
                 const std::vector<std::string>& names);

// The directory time the kept listing of a host directory was taken at or
// last brought up to by one of our own changes (which look at the time right
// after the change); 0 when no listing is kept.
int64_t KeptListingTime(const std::string& host_dir);

// NoteDirectoryEntry for a rename: `from` gone, `to` there.
void NoteRenamedEntry(std::string_view from_host, std::string_view to_host);

}  // namespace dos
