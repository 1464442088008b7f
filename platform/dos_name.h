// DOS file names as pure text: splitting, case folding and wildcards.
// Nothing here touches the disk.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace dos {

// The parts of a DOS name. `directory` keeps its trailing separator and
// `drive` its colon.
//
//   C:\FIDO\IN\GAME.ZIP  -> "C:"  "\FIDO\IN\"  "GAME"   ".ZIP"
//   work\x               -> ""    "work\"      "x"      ""
//   /srv/in\A.B.C        -> ""    "/srv/in\"   "A.B"    ".C"
//   C:                   -> "C:"  ""           ""       ""
struct NameParts {
  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;
};
NameParts SplitName(std::string_view path);

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when the text begins with a drive letter and a colon ("C:").
bool HasDrive(std::string_view path);

// The file name and extension of a path, without drive and directory.
std::string NameAndExtension(std::string_view path);

// The directory part of a path, with its drive and trailing separator.
std::string DirectoryOf(std::string_view path);

// Inline: every name looked up is hashed and compared through it.
// Where the last "/" of a host path is, or npos: found by the library's
// backward search, as the hot paths split every path they note.
inline size_t LastSlash(std::string_view path) {
  const void* at = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
  return at != nullptr ? size_t(static_cast<const char*>(at) - path.data())
                       : std::string_view::npos;
}

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string UpperAscii(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

bool HasWildcards(std::string_view name);

// DOS wildcard match of one file name, without regard to case. Both are
// split at their last dot into name and extension; in each part "?" matches
// one character, or nothing at the part's end, and "*" matches the rest of
// the part (anything after it in the same part is ignored).
//
//   *.*       matches every name, also names without an extension
//   *         matches only names without an extension
//   ????????.??? matches names of up to 8 + 3 characters
//   OLD*.ZIP  matches OLD.ZIP, old1.zip, OLDER.ZIP
//   FOO.ZIP   matches foo.zip and FOO.ZIP only
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True when the pattern matches every name of DOS form, as *.* does: its
// name and extension parts are each some "?" and then a "*", or only "?",
// at least eight and three of them (so ????????.???, *.???, ?*.* and
// ??*.?* count too).
bool MatchesEverything(std::string_view pattern);

}  // namespace dos
