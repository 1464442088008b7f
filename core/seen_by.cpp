#include "core/seen_by.h"

#include <optional>
#include <string_view>

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// One token against the address before it; nothing when it does not read.
std::optional<FidoAddress> ReadToken(std::string_view token, const FidoAddress& before) {
  token = token.substr(0, token.find('@'));
  FidoAddress a = before;
  a.point = 0;
  size_t colon = token.find(':');
  if (colon != std::string_view::npos) {
    std::optional<uint16_t> zone = ReadAddressPart(token.substr(0, colon));
    if (!zone || *zone == 0) return std::nullopt;
    a.zone = *zone;
    token.remove_prefix(colon + 1);
    if (token.find('/') == std::string_view::npos) return std::nullopt;
  }
  size_t slash = token.find('/');
  if (slash != std::string_view::npos) {
    std::optional<uint16_t> net = ReadAddressPart(token.substr(0, slash));
    if (!net) return std::nullopt;
    a.net = *net;
    token.remove_prefix(slash + 1);
  }
  size_t dot = token.find('.');
  std::string_view node = token.substr(0, dot);
  if (!node.empty()) {
    std::optional<uint16_t> n = ReadAddressPart(node);
    if (!n) return std::nullopt;
    a.node = *n;
  } else if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  if (dot != std::string_view::npos) {
    std::optional<uint16_t> p = ReadAddressPart(token.substr(dot + 1));
    if (!p) return std::nullopt;
    a.point = *p;
  }
  if (a.zone == 0) return std::nullopt;
  return a;
}

}  // namespace

SeenBySet::SeenBySet(const std::vector<std::string>& entries, size_t entry_width,
                     uint16_t first_zone) {
  keys_.reserve(entries.size());
  FidoAddress before{first_zone, 0, 0, 0};
  for (const std::string& entry : entries) {
    std::string_view rest(entry);
    while (!rest.empty()) {
      size_t start = 0;
      while (start < rest.size() && IsSeparator(rest[start])) ++start;
      size_t end = start;
      while (end < rest.size() && !IsSeparator(rest[end])) ++end;
      std::string_view token = rest.substr(start, end - start);
      bool last = end == rest.size();
      rest.remove_prefix(end);
      if (token.empty() || (last && entry.size() >= entry_width)) continue;
      if (std::optional<FidoAddress> a = ReadToken(token, before)) {
        keys_.insert(Key(*a));
        before = *a;
      }
    }
  }
}
