#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/syscalls.h"

namespace dos {

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string DriveRoot(char letter) {
  char var[] = "FERRO_DRIVE_X";
  var[12] = UpperAscii(letter);
  std::string root = GetEnv(var);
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

// The entry of `dir` that matches `name` without regard to case, or "".
std::string FindNoCase(const std::string& dir, std::string_view name) {
  DIR* d = Sys().opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (struct dirent* e = Sys().readdir(d)) {
    if (EqualNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  Sys().closedir(d);
  return found;
}

std::string Join(const std::string& base, std::string_view comp) {
  if (base.empty()) return std::string(comp);
  if (base.back() == '/') return base + std::string(comp);
  return base + "/" + std::string(comp);
}

}  // namespace

HostPath ResolveHostPath(std::string_view dos_name) {
  HostPath result;
  std::string base;  // host directory the rest is relative to; "" = cwd
  std::string_view rest = dos_name;
  if (HasDrive(dos_name)) {
    std::string root = DriveRoot(dos_name[0]);
    if (root.empty()) {
      result.error = kInvalidDrive;
      return result;
    }
    rest.remove_prefix(2);
    if (!rest.empty() && IsSeparator(rest[0])) {
      base = root;
    } else {
      // Drive-relative: the current directory when it lies on that drive.
      std::string cwd = HostCwd();
      base = (cwd == root || cwd.rfind(root + "/", 0) == 0) ? cwd : root;
    }
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    base = "/";
  }

  bool trailing = !rest.empty() && IsSeparator(rest.back());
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
      std::string other = FindNoCase(path, comp);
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

std::string DosFormOfHostPath(std::string_view host_path) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(letter);
    if (root.empty()) continue;
    if (host_path == root || (host_path.size() > root.size() &&
                              host_path.substr(0, root.size()) == root &&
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
