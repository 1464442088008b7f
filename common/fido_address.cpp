#include "common/fido_address.h"

namespace {

// Blanks in front skipped; the rest must be decimal digits, else 0.
uint16_t ReadNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return 0;
  uint32_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = (v * 10 + uint32_t(s[i] - '0')) & 0xFFFFFFu;  // low bits survive
  }
  return uint16_t(v & 0xFFFF);
}

}  // namespace

FidoAddress ParseAddress(std::string_view s) {
  constexpr size_t npos = std::string_view::npos;
  size_t c = s.find(':');
  size_t l = s.find('/');
  size_t d = s.find('.');
  FidoAddress a;
  if (c != npos) a.zone = ReadNumber(s.substr(0, c));
  if (l != npos && (c == npos || l > c)) {
    size_t from = (c == npos) ? 0 : c + 1;
    a.net = ReadNumber(s.substr(from, l - from));
  }
  size_t after_l = (l == npos) ? 0 : l + 1;
  if (d == npos) {
    a.node = ReadNumber(s.substr(after_l));
  } else {
    a.node = d >= after_l ? ReadNumber(s.substr(after_l, d - after_l)) : 0;
    a.point = ReadNumber(s.substr(d + 1));
  }
  return a;
}

std::string FormatNodeAddress(const FidoAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

std::string FormatAddress(const FidoAddress& a, bool with_point) {
  if (a.zone == 0) return {};
  std::string text = FormatNodeAddress(a);
  if (with_point && a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

bool SameAddress(const FidoAddress& a, const FidoAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}
