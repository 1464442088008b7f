#include "platform/dos_name.h"

namespace dos {

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

NameParts SplitName(std::string_view path) {
  NameParts parts;
  if (HasDrive(path)) {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t last_sep = path.find_last_of("\\/");
  std::string_view file = path;
  if (last_sep != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, last_sep + 1));
    file = path.substr(last_sep + 1);
  }
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = std::string(file);
  } else {
    parts.name = std::string(file.substr(0, dot));
    parts.extension = std::string(file.substr(dot));
  }
  return parts;
}

std::string NameAndExtension(std::string_view path) {
  // The leaf as it is, name and extension together: no parts are made.
  if (HasDrive(path)) path.remove_prefix(2);
  const size_t last_sep = path.find_last_of("\\/");
  return std::string(last_sep == std::string_view::npos ? path : path.substr(last_sep + 1));
}

std::string DirectoryOf(std::string_view path) {
  NameParts p = SplitName(path);
  return p.drive + p.directory;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

// One part (name or extension) of a DOS wildcard match.
bool MatchPart(std::string_view pattern, std::string_view text) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') {
      if (i >= text.size()) {
        // "?" matches nothing at the part's end: the rest of the pattern
        // must be "?" up to a "*" (after which nothing counts) or its end.
        for (size_t j = i; j < pattern.size(); ++j) {
          if (pattern[j] == '*') return true;
          if (pattern[j] != '?') return false;
        }
        return true;
      }
      continue;
    }
    if (i >= text.size() || UpperAscii(p) != UpperAscii(text[i])) return false;
  }
  return i == text.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& name, std::string_view& ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    name = s;
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

// True when one part of a pattern matches every part of up to `width`
// characters: any number of "?" and then a "*" (which takes the rest), or
// only "?", at least `width` of them.
bool MatchesEveryPart(std::string_view s, size_t width) {
  size_t i = 0;
  while (i < s.size() && s[i] == '?') ++i;
  if (i < s.size()) return s[i] == '*';
  return s.size() >= width;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view pn, pe, nn, ne;
  SplitAtLastDot(pattern, pn, pe);
  SplitAtLastDot(name, nn, ne);
  return MatchPart(pn, nn) && MatchPart(pe, ne);
}

bool MatchesEverything(std::string_view pattern) {
  std::string_view pn, pe;
  size_t dot = pattern.rfind('.');
  if (dot == std::string_view::npos) return false;  // "*" alone skips extensions
  pn = pattern.substr(0, dot);
  pe = pattern.substr(dot + 1);
  return MatchesEveryPart(pn, 8) && MatchesEveryPart(pe, 3);
}

}  // namespace dos
