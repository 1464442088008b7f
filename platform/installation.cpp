#include "platform/installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/host_path.h"

namespace dos {

namespace {

// A companion path relative to the program's directory, when it exists.
std::string Companion(const char* relative, bool directory) {
  std::string bin = ProgramDirectory();
  if (bin.empty()) return {};
  // "/usr/libexec/ferro", not "/usr/bin/../libexec/ferro", in the
  // console's "Executing" lines.
  std::string path = std::filesystem::path(bin + "/" + relative).lexically_normal().string();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return {};
  return path;
}

}  // namespace

std::string ProgramDirectory() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string InstalledAdapterDirectory() { return Companion(FERRO_ADAPTERS_FROM_BIN, true); }

std::string InstalledManualPath() { return Companion(FERRO_MANUAL_FROM_BIN, false); }

void PutFirstOnPath(const std::string& directory) {
  if (directory.empty()) return;
  std::string path = GetEnv("PATH");
  if (path == directory || path.rfind(directory + ":", 0) == 0) return;
  std::string joined = path.empty() ? directory : directory + ":" + path;
  ::setenv("PATH", joined.c_str(), 1);
}

void SetCreationMask(unsigned mask) { ::umask(mode_t(mask & 0777)); }

}  // namespace dos
