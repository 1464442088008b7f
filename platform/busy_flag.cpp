#include "platform/busy_flag.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"
#include "platform/syscalls.h"

namespace dos {

namespace {
constexpr const char* kFerroFlagText = "ferro ";
}  // namespace

BusyFlag::~BusyFlag() { (void)Release(); }

BusyFlag::BusyFlag(BusyFlag&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

BusyFlag& BusyFlag::operator=(BusyFlag&& other) noexcept {
  if (this != &other) {
    (void)Release();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

Status BusyFlag::Release() {
  if (path_.empty()) return {};
  std::string path = std::move(path_);
  path_.clear();
  if (Status s = ExactDelete(path); !s && s.error().dos_error != kFileNotFound)
    return Fail(s.error().dos_error, path + ": busy flag cannot be removed (DOS error " +
                                         std::to_string(Number(s.error().dos_error)) + ")");
  return {};
}

Failure NotMade(const std::string& host_path, Failure why) {
  const std::string number = std::to_string(Number(why.dos_error));
  return Reworded(std::move(why),
                  host_path + ": busy flag cannot be made (DOS error " + number + ")");
}

std::string TemporaryFlagName(const std::string& host_path) {
  return host_path + "." + std::to_string(getpid());
}

Result<BusyFlag> TryBusyFlag(const std::string& host_path) {
  // The flag appears with its text or not at all: written under a name of
  // this process, then linked to the flag's name, which fails when the
  // flag exists. A run killed in between leaves no empty flag that nobody
  // could tell as its own.
  const std::string temporary = TemporaryFlagName(host_path);
  const std::string text = std::string(kFerroFlagText) + std::to_string(getpid()) + "\n";
  DosFile file;
  Status made = file.OpenExact(temporary, OpenMode::kCreate);
  if (made) made = file.Write(text);
  if (Status closed = file.Close(); made) made = closed;
  if (!made) {
    (void)ExactDelete(temporary);
    return NotMade(host_path, made.error());
  }
  int linked = Sys().link(temporary.c_str(), host_path.c_str());
  int link_error = errno;
  (void)ExactDelete(temporary);
  if (linked != 0 && link_error == EEXIST) return Fail(kFileExists, host_path + ": busy");
  if (linked == 0) {
    NoteDirectoryEntry(host_path, true);
  } else {
    // A file system without links: made exclusively, its text after.
    Status opened = file.OpenExact(host_path, OpenMode::kCreateNew);
    if (opened.dos_error() == kFileExists) return Fail(kFileExists, host_path + ": busy");
    if (!opened) return NotMade(host_path, opened.error());
    (void)file.Write(text);
    (void)file.Close();
  }
  BusyFlag flag;
  flag.path_ = host_path;
  return flag;
}

bool IsTemporaryFlagName(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
  std::string_view flag = name.substr(0, dot), digits = name.substr(dot + 1);
  return flag.size() > 4 && flag.substr(flag.size() - 4) == ".bsy" &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool LeftByEndedFerro(const std::string& host_path) {
  DosFile file;
  if (!file.OpenExact(host_path, OpenMode::kRead)) return false;
  char text[32] = {};
  Result<size_t> got = file.Read(text, sizeof text - 1);
  if (!got) return false;
  std::string s(text, *got);
  const std::string marker = kFerroFlagText;
  if (s.compare(0, marker.size(), marker) != 0 || s.back() != '\n') return false;
  std::string digits = s.substr(marker.size(), s.size() - marker.size() - 1);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  pid_t pid = pid_t(std::stol(digits));
  return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

Result<int64_t> BusyFlagAgeSeconds(const std::string& host_path) {
  struct stat st;
  if (Sys().stat(host_path.c_str(), &st) != 0) {
    Failure failed = HostFailure(IoOp::kOther, host_path, errno);
    const std::string number = std::to_string(Number(failed.dos_error));
    return Reworded(std::move(failed),
                    host_path + ": cannot be looked at (DOS error " + number + ")");
  }
  int64_t age = int64_t(std::time(nullptr)) - int64_t(st.st_mtime);
  return age < 0 ? 0 : age;
}

void PauseMilliseconds(int milliseconds) {
  // The sysop sees why the run waits.
  FlushConsoleOutput();
  struct timespec wait {
    milliseconds / 1000, long(milliseconds % 1000) * 1000000L
  };
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace dos
