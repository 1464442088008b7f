// From a DOS parameter text to the argument vector of a host program.
//
// The text is split at blanks and tabs; double quotes group and are dropped.
// A token that names a DOS path (it holds a backslash, or starts with a
// drive such as "C:") becomes its host path. A token whose last component
// holds "*" or "?" is expanded by the DOS wildcard rule into the ordinary
// files it matches, sorted by name, each as directory + name, the way a
// DOS program expands its own arguments; with no match the (translated)
// token stays as it is. Every expanded name is one argument, whatever it
// holds.
//
//   -o /n/IN\GAME.ZIP /n\WORK\   -> "-o" "/n/in/GAME.ZIP" "/n/WORK/"
//   "A B" C                      -> "A B" "C"
//   /n\WORK\*.*                  -> "/n/WORK/A.TXT" "/n/WORK/b.dat"
//   -ex                          -> "-ex"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Only the splitting: tokens as written, quotes dropped.
std::vector<std::string> SplitParameterText(std::string_view text);

// Splitting, path translation and wildcard expansion.
std::vector<std::string> BuildArguments(std::string_view text);

// True for a token that names a DOS path: a backslash in it, or a drive.
bool NamesDosPath(std::string_view token);

}  // namespace dos
