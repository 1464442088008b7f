#include "platform/exec_args.h"

#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_path.h"

namespace dos {

std::vector<std::string> SplitParameterText(std::string_view text) {
  std::vector<std::string> out;
  std::string token;
  bool in_token = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_token = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_token) out.push_back(std::move(token));
      token.clear();
      in_token = false;
    } else {
      token += c;
      in_token = true;
    }
  }
  if (in_token) out.push_back(std::move(token));
  return out;
}

bool NamesDosPath(std::string_view token) {
  return token.find('\\') != std::string_view::npos || HasDrive(token);
}

namespace {

std::string HostFormOf(const std::string& token) {
  if (!NamesDosPath(token)) return token;
  HostPath hp = ResolveHostPath(token);
  return hp.error != kOk ? token : hp.path;
}

// The expansion of a wildcard token, or nothing when no file matches.
std::vector<std::string> Expand(const std::string& token) {
  std::vector<std::string> out;
  std::vector<DirEntry> found = FindFilesOrNone(token, 0, SearchOrder::kByName);
  if (found.empty()) return out;
  std::string dir = DirectoryOf(token);
  std::string host_dir;
  if (!dir.empty()) {
    HostPath hp = ResolveHostPath(dir);
    if (hp.error != kOk) return out;
    host_dir = hp.path;
    if (host_dir.back() != '/') host_dir += '/';
  }
  for (const DirEntry& e : found) {
    // A name of the current directory that looks like an option stays a name.
    if (host_dir.empty() && e.name[0] == '-')
      out.push_back("./" + e.name);
    else
      out.push_back(host_dir + e.name);
  }
  return out;
}

}  // namespace

std::vector<std::string> BuildArguments(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& token : SplitParameterText(text)) {
    if (HasWildcards(NameAndExtension(token))) {
      std::vector<std::string> names = Expand(token);
      if (!names.empty()) {
        out.insert(out.end(), names.begin(), names.end());
        continue;
      }
    }
    out.push_back(HostFormOf(token));
  }
  return out;
}

}  // namespace dos
