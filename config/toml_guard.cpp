#include "config/toml_guard.h"

int LineOfNonAsciiOutsideStrings(std::string_view text) {
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  auto at = [&](size_t k, std::string_view s) { return text.substr(k, s.size()) == s; };
  while (i < n) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
    } else if (at(i, "\"\"\"") || at(i, "'''")) {
      const std::string_view close = text.substr(i, 3);
      const bool basic = c == '"';
      for (i += 3; i < n && !at(i, close); ++i) {
        if (basic && text[i] == '\\' && i + 1 < n) {
          // A backslash at the end of a line drops the blanks after it, and
          // toml++ looks at each of them as outside a string.
          size_t k = i + 1;
          while (k < n && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r')) ++k;
          if (k < n && text[k] == '\n') {
            for (;
                 k < n && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n');
                 ++k)
              if (text[k] == '\n') ++line;
            if (k < n && static_cast<unsigned char>(text[k]) >= 0x80) return line;
            i = k - 1;
            continue;
          }
          ++i;
        }
        if (text[i] == '\n') ++line;
      }
      i += 3;
      while (i < n && text[i] == c) ++i;  // up to two quotes end the text itself
    } else if (c == '"' || c == '\'') {
      for (++i; i < n && text[i] != c && text[i] != '\n'; ++i)
        if (c == '"' && text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') ++i;
      if (i < n && text[i] == c) ++i;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return line;
    } else {
      ++i;
    }
  }
  return 0;
}
