#include "common/fido_address.h"

#include <charconv>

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without blanks around it and without an "@domain" tail.
std::string_view AddressPart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s.substr(0, s.find('@'));
}

}  // namespace

std::optional<uint16_t> ReadAddressPart(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return uint16_t(v);
}

std::optional<FidoAddress> ReadAddress(std::string_view text) {
  constexpr size_t npos = std::string_view::npos;
  std::string_view s = AddressPart(text);
  size_t at = text.find('@');
  if (at != npos) {
    // The domain is one word: nothing blank inside it.
    std::string_view domain = text.substr(at + 1);
    while (!domain.empty() && IsBlank(domain.back())) domain.remove_suffix(1);
    if (domain.find_first_of(" \t@") != npos) return std::nullopt;
  }
  size_t c = s.find(':');
  size_t l = s.find('/');
  if (c == npos || l == npos || l < c) return std::nullopt;
  size_t d = s.find('.', l);
  std::optional<uint16_t> zone = ReadAddressPart(s.substr(0, c));
  std::optional<uint16_t> net = ReadAddressPart(s.substr(c + 1, l - c - 1));
  std::optional<uint16_t> node =
      ReadAddressPart(d == npos ? s.substr(l + 1) : s.substr(l + 1, d - l - 1));
  std::optional<uint16_t> point =
      d == npos ? std::optional<uint16_t>(0) : ReadAddressPart(s.substr(d + 1));
  if (!zone || !net || !node || !point || *zone == 0) return std::nullopt;
  return FidoAddress{*zone, *net, *node, *point};
}

FidoAddress ParseAddress(std::string_view text) {
  constexpr size_t npos = std::string_view::npos;
  std::string_view s = AddressPart(text);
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

namespace {

// Room for "65535:65535/65535.65535".
constexpr size_t kAddressTextMost = 24;

// The text of FormatNodeAddress, with ".point" when `with_point` and the
// point is not 0, written into `out`; answers its length. Built in place:
// addresses are formatted for every downlink of every TIC.
size_t WriteAddressText(const FidoAddress& a, bool with_point, char* out) {
  char* end = out + kAddressTextMost;
  char* at = std::to_chars(out, end, a.zone).ptr;
  *at++ = ':';
  at = std::to_chars(at, end, a.net).ptr;
  *at++ = '/';
  at = std::to_chars(at, end, a.node).ptr;
  if (with_point && a.point != 0) {
    *at++ = '.';
    at = std::to_chars(at, end, a.point).ptr;
  }
  return size_t(at - out);
}

}  // namespace

std::string FormatNodeAddress(const FidoAddress& a) {
  char text[kAddressTextMost];
  return std::string(text, WriteAddressText(a, false, text));
}

std::string FormatAddress(const FidoAddress& a, PointPart point) {
  if (a.zone == 0) return {};
  char text[kAddressTextMost];
  return std::string(text, WriteAddressText(a, point == PointPart::kShown, text));
}

bool FormatsAs(const FidoAddress& a, std::string_view text) {
  if (a.zone == 0) return text.empty();
  char own[kAddressTextMost];
  return std::string_view(own, WriteAddressText(a, true, own)) == text;
}

bool SameAddress(const FidoAddress& a, const FidoAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}
