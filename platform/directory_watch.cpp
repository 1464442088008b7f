#include "platform/directory_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/syscalls.h"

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

void LeaveParentsWatches() {
  if (!g_forked) return;
  g_forked = false;
  if (g_fd >= 0) (void)Sys().close(g_fd);  // only this process's copy
  g_fd = -1;
  g_lost = true;
}

}  // namespace

std::vector<WatchEvent> DecodeWatchEvents(const char* data, size_t size) {
  std::vector<WatchEvent> out;
  size_t at = 0;
  while (at < size) {
    struct inotify_event head;
    if (size - at < sizeof head) {
      out.push_back({WatchEvent::Kind::kEventsLost, -1, {}});
      break;
    }
    std::memcpy(&head, data + at, sizeof head);
    if (size - at - sizeof head < head.len) {
      out.push_back({WatchEvent::Kind::kEventsLost, -1, {}});
      break;
    }
    const char* name_at = data + at + sizeof head;
    std::string name(name_at, strnlen(name_at, head.len));
    at += sizeof head + head.len;
    if (head.mask & IN_Q_OVERFLOW) {
      out.push_back({WatchEvent::Kind::kEventsLost, -1, {}});
    } else if (head.mask & kSelfEvents) {
      out.push_back({WatchEvent::Kind::kDirectoryGone, head.wd, {}});
    } else if (head.mask & (IN_CREATE | IN_MOVED_TO)) {
      out.push_back({WatchEvent::Kind::kAppeared, head.wd, std::move(name)});
    } else if (head.mask & (IN_DELETE | IN_MOVED_FROM)) {
      out.push_back({WatchEvent::Kind::kGone, head.wd, std::move(name)});
    }
  }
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

std::optional<int> WatchDirectory(const std::string& host_dir) {
  if (host_dir.empty() || host_dir[0] != '/') return std::nullopt;
  struct statfs fs;
  if (Sys().statfs(host_dir.c_str(), &fs) != 0 || !ReportsEveryChange(int64_t(fs.f_type)))
    return std::nullopt;
  LeaveParentsWatches();
  if (g_fd < 0) {
    static bool fork_noted = pthread_atfork(nullptr, nullptr, NoteForked) == 0;
    if (!fork_noted) return std::nullopt;
    g_fd = Sys().inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_fd < 0) return std::nullopt;
  }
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
  // Room for many events; a reading that leaves more than the largest
  // event's room unused took everything that was waiting.
  constexpr size_t kLargest = sizeof(struct inotify_event) + NAME_MAX + 1;
  alignas(struct inotify_event) static char buffer[64 * 1024];
  for (;;) {
    ssize_t got = Sys().read(g_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) {
      StopWatchingAll();
      return false;
    }
    std::vector<WatchEvent> decoded = DecodeWatchEvents(buffer, size_t(got));
    events->insert(events->end(), std::make_move_iterator(decoded.begin()),
                   std::make_move_iterator(decoded.end()));
    if (size_t(got) + kLargest <= sizeof buffer) return true;
  }
}

void StopWatchingAll() {
  LeaveParentsWatches();
  g_lost = false;
  if (g_fd >= 0) (void)Sys().close(g_fd);  // closing drops every watch with it
  g_fd = -1;
}

}  // namespace dos
