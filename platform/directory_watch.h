// Change events for the directories whose listings the platform keeps
// (host_path.cpp), from one inotify instance for the process.
//
// A kept listing used to be checked against the directory's modification
// time before every lookup and brought up to date with another look at that
// time after each of our own changes; times move in clock ticks, so a change
// made within a tick of ours could go unseen for that tick. The kernel's
// events name every entry that came or went, in order, whoever made it, so
// a watched listing stays exact with one read of the pending events before
// each lookup and no look at the directory at all.
//
// Only directories on local file systems are watched: a network file
// system reports no changes made by other machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct WatchEvent {
  enum class Kind : uint8_t {
    kAppeared,       // `name` came into the directory
    kGone,           // `name` left it
    kDirectoryGone,  // the watched directory itself was removed or moved
    kEventsLost,     // the kernel's queue overflowed: nothing can be trusted
  };
  Kind kind = Kind::kAppeared;
  int watch = -1;  // the watch the event belongs to; -1 for kEventsLost
  std::string name;
};

// The events in a buffer of inotify records (pure: text in, values out).
// Records of other kinds are skipped; a record cut off at the end is taken
// as lost events.
std::vector<WatchEvent> DecodeWatchEvents(const char* data, size_t size);
// The same, appended to `out`, whose room is kept from reading to reading.
// An entry's event whose name `pass_over` answers true for is left out (the
// process's own temporaries: most of an outbound's events).
void DecodeWatchEventsInto(const char* data, size_t size, std::vector<WatchEvent>* out,
                           bool (*pass_over)(std::string_view name) = nullptr);

// Whether the file system type (statfs's f_type) reports every change to
// the watch: the local disk file systems and tmpfs do, network and FUSE
// ones do not.
bool ReportsEveryChange(int64_t file_system_type);

// Starts watching a host directory (an absolute path); the watch number,
// or none when it cannot be watched (no inotify, a network file system, no
// watches left). Watching the same directory twice gives the same number.
std::optional<int> WatchDirectory(const std::string& host_dir);

// Stops a watch (its kDirectoryGone event may still come and is ignored).
void StopWatching(int watch);

// Appends the events waiting, in order, with one read. False when the
// events could not be read: every watch is then dropped and the caller must
// trust none of its watched listings.
[[nodiscard]] bool ReadWatchEvents(std::vector<WatchEvent>* events);

// Drops every watch (after lost events, or when the listings are dropped).
void StopWatchingAll();

// A watch on one file's contents (its writes, truncation, attributes,
// replacement or removal), on the same instance as the directories', so
// that a file read once per step (the area file at every TIC) needs no look
// at the disk to know it is as it was.
struct ContentsWatch {
  int watch = -1;
  uint64_t instance = 0;  // the instance it was made on
  uint64_t changes = 0;   // the file's change count when it was made
};

// Starts watching a file (a host path; the watch follows the file, not the
// name), before it is read; none when it cannot be watched.
std::optional<ContentsWatch> WatchContents(const std::string& host_file);

// How many times the waiting events were read to the end so far.
uint64_t WatchReadings();

// Whether nothing has touched the file since the watch was made, as far as
// the events read tell; false when the events were lost or the instance was
// closed. When no reading to the end happened since `readings_before` (a
// WatchReadings value; nullopt: always), the waiting events are read first;
// what they say of the directories is handed out by the next
// ReadWatchEvents, in order.
bool ContentsUnchanged(const ContentsWatch& watch, std::optional<uint64_t> readings_before);

}  // namespace dos
