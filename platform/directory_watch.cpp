#include "platform/directory_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/syscalls.h"
#include "platform/temporary_names.h"

namespace dos {

namespace {

constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// The inotify descriptor, opened at the first watch; -1 while there is none.
int g_fd = -1;

// A forked child shares the descriptor's events with its parent: were it to
// read them, the parent would never see them. So a child lets go of its copy
// (without removing the parent's watches) and starts afresh.
bool g_forked = false;
bool g_lost = false;  // the child's listings must not be trusted

void NoteForked() { g_forked = true; }

// Counts the instances opened, so that a contents watch of a closed one is
// known to be gone; and the readings of the waiting events to their end.
uint64_t g_instance = 0;
uint64_t g_readings = 0;

// The file watches (WatchContents) and each one's count of events. A
// process watches one or two files, so a list is enough.
struct ContentsCount {
  int watch;
  uint64_t changes;
};
std::vector<ContentsCount> g_contents;

// Events of directories read by ContentsUnchanged, not handed out yet.
std::vector<WatchEvent> g_waiting;

void DropInstance() {
  if (g_fd >= 0) (void)Sys().close(g_fd);  // closing drops every watch with it
  g_fd = -1;
  g_contents.clear();
  g_waiting.clear();
}

void LeaveParentsWatches() {
  if (!g_forked) return;
  g_forked = false;
  DropInstance();  // only this process's copy
  g_lost = true;
}

ContentsCount* ContentsOf(int watch) {
  for (ContentsCount& c : g_contents)
    if (c.watch == watch) return &c;
  return nullptr;
}

// Counts the events of the file watches in a buffer of inotify records;
// true when it held any.
bool CountContentsEvents(const char* data, size_t size) {
  bool any = false;
  for (size_t at = 0; size - at >= sizeof(struct inotify_event);) {
    struct inotify_event head;
    std::memcpy(&head, data + at, sizeof head);
    if (ContentsCount* c = ContentsOf(head.wd)) {
      ++c->changes;
      any = true;
    }
    at += sizeof head + head.len;
  }
  return any;
}

// One reading of the waiting events to their end, the file watches'
// counted and dropped from `events`. False when they could not be read.
bool ReadAll(std::vector<WatchEvent>* events) {
  // Room for many events; a reading that leaves more than the largest
  // event's room unused took everything that was waiting.
  constexpr size_t kLargest = sizeof(struct inotify_event) + NAME_MAX + 1;
  alignas(struct inotify_event) static char buffer[64 * 1024];
  for (;;) {
    ssize_t got = Sys().read(g_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) return false;
    const auto first = std::ptrdiff_t(events->size());
    DecodeWatchEventsInto(buffer, size_t(got), events, IsOwnTemporaryLeaf);
    if (!g_contents.empty() && CountContentsEvents(buffer, size_t(got)))
      events->erase(
          std::remove_if(events->begin() + first, events->end(),
                         [](const WatchEvent& e) { return ContentsOf(e.watch) != nullptr; }),
          events->end());
    for (auto e = events->begin() + first; e != events->end(); ++e)
      if (e->kind == WatchEvent::Kind::kEventsLost)
        for (ContentsCount& c : g_contents) ++c.changes;
    if (size_t(got) + kLargest <= sizeof buffer) break;
  }
  ++g_readings;
  return true;
}

}  // namespace

void DecodeWatchEventsInto(const char* data, size_t size, std::vector<WatchEvent>* out,
                           bool (*pass_over)(std::string_view name)) {
  size_t at = 0;
  while (at < size) {
    struct inotify_event head;
    if (size - at < sizeof head) {
      out->push_back({WatchEvent::Kind::kEventsLost, -1, {}});
      break;
    }
    std::memcpy(&head, data + at, sizeof head);
    if (size - at - sizeof head < head.len) {
      out->push_back({WatchEvent::Kind::kEventsLost, -1, {}});
      break;
    }
    const char* name_at = data + at + sizeof head;
    const std::string_view name(name_at, strnlen(name_at, head.len));
    at += sizeof head + head.len;
    if (pass_over && !name.empty() && (head.mask & kEntryEvents) && pass_over(name)) continue;
    if (head.mask & IN_Q_OVERFLOW) {
      out->push_back({WatchEvent::Kind::kEventsLost, -1, {}});
    } else if (head.mask & kSelfEvents) {
      out->push_back({WatchEvent::Kind::kDirectoryGone, head.wd, {}});
    } else if (head.mask & (IN_CREATE | IN_MOVED_TO)) {
      out->push_back({WatchEvent::Kind::kAppeared, head.wd, std::string(name)});
    } else if (head.mask & (IN_DELETE | IN_MOVED_FROM)) {
      out->push_back({WatchEvent::Kind::kGone, head.wd, std::string(name)});
    }
  }
}

std::vector<WatchEvent> DecodeWatchEvents(const char* data, size_t size) {
  std::vector<WatchEvent> out;
  DecodeWatchEventsInto(data, size, &out);
  return out;
}

bool ReportsEveryChange(int64_t file_system_type) {
  switch (file_system_type) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
    case 0x2FC12FC1:  // zfs
    case 0xF2F52010:  // f2fs
    case 0x52654973:  // reiserfs
    case 0x3153464A:  // jfs
    case 0xCA451A4E:  // bcachefs
      return true;
    default:
      return false;
  }
}

namespace {

// The instance, opened when there is none, for a path on a file system
// that reports every change; false when it cannot be had.
bool InstanceFor(const std::string& host_path) {
  struct statfs fs;
  if (Sys().statfs(host_path.c_str(), &fs) != 0 || !ReportsEveryChange(int64_t(fs.f_type)))
    return false;
  LeaveParentsWatches();
  if (g_fd < 0) {
    static bool fork_noted = pthread_atfork(nullptr, nullptr, NoteForked) == 0;
    if (!fork_noted) return false;
    g_fd = Sys().inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_fd < 0) return false;
    ++g_instance;
  }
  return true;
}

}  // namespace

std::optional<int> WatchDirectory(const std::string& host_dir) {
  if (host_dir.empty() || host_dir[0] != '/') return std::nullopt;
  if (!InstanceFor(host_dir)) return std::nullopt;
  int wd = Sys().inotify_add_watch(g_fd, host_dir.c_str(),
                                   kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (wd < 0) return std::nullopt;
  return wd;
}

void StopWatching(int watch) {
  LeaveParentsWatches();
  if (g_fd < 0 || watch < 0) return;
  (void)Sys().inotify_rm_watch(g_fd, watch);  // a watch already gone needs no removing
}

bool ReadWatchEvents(std::vector<WatchEvent>* events) {
  LeaveParentsWatches();
  if (g_lost) {
    g_lost = false;
    return false;
  }
  if (g_fd < 0) return true;
  if (!g_waiting.empty()) {
    events->insert(events->end(), std::make_move_iterator(g_waiting.begin()),
                   std::make_move_iterator(g_waiting.end()));
    g_waiting.clear();
  }
  if (!ReadAll(events)) {
    StopWatchingAll();
    return false;
  }
  return true;
}

void StopWatchingAll() {
  LeaveParentsWatches();
  g_lost = false;
  DropInstance();
}

std::optional<ContentsWatch> WatchContents(const std::string& host_file) {
  if (host_file.empty()) return std::nullopt;
  // Made on the instance the directories share; a file system that does
  // not report every change is not watched.
  if (!InstanceFor(host_file)) return std::nullopt;
  int wd = Sys().inotify_add_watch(
      g_fd, host_file.c_str(),
      IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
  if (wd < 0) return std::nullopt;
  ContentsCount* c = ContentsOf(wd);
  if (!c) {
    g_contents.push_back({wd, 0});
    c = &g_contents.back();
  }
  return ContentsWatch{wd, g_instance, c->changes};
}

uint64_t WatchReadings() { return g_readings; }

bool ContentsUnchanged(const ContentsWatch& watch, std::optional<uint64_t> readings_before) {
  LeaveParentsWatches();
  if (g_fd < 0 || g_lost || watch.instance != g_instance) return false;
  if (!readings_before || g_readings == *readings_before) {
    if (!ReadAll(&g_waiting)) {
      DropInstance();
      g_lost = true;  // the listings hear of it at their next reading
      return false;
    }
  }
  const ContentsCount* c = ContentsOf(watch.watch);
  return c != nullptr && c->changes == watch.changes;
}

}  // namespace dos
