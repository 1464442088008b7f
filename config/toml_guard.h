// A check a TOML document passes before toml++ reads it.
#pragma once

#include <string_view>

// The line of the first byte above 127 outside the document's strings and
// comments, or 0. TOML has no such character, and the toml++ of Debian 12
// reaches an unreachable point on some of them (U+028C after a bare key,
// say), so a document with one is refused before it is parsed.
int LineOfNonAsciiOutsideStrings(std::string_view text);
