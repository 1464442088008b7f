// Four-part FidoNet addresses, zone:net/node.point. Zone 0 means "no address".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FidoAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  bool IsEmpty() const { return zone == 0; }
};

// "2:250/100.7" -> {2, 250, 100, 7}. Blanks around the text and a domain
// after an at-sign are passed over ("2:250/100@fidonet " is 2:250/100).
// There is no default zone: "250/100" gives 0:250/100.0, and a part that is
// not a plain decimal number (leading blanks allowed) reads as 0. Values
// keep their low 16 bits.
FidoAddress ParseAddress(std::string_view text);

// The strict reading, for addresses that decide who a sender is: blanks
// around it, zone ":" net "/" node, optionally "." point, optionally "@"
// and a domain; each number decimal and within 16 bits, the zone not 0.
// Anything else is no address.
//   "2:250/1@fidonet" -> 2:250/1     "1:1/1@" -> 1:1/1     "250/1", "" -> none
std::optional<FidoAddress> ReadAddress(std::string_view text);

// One part of an address read strictly: decimal digits only, at least one,
// at most 65535.
std::optional<uint16_t> ReadAddressPart(std::string_view text);

// Whether FormatAddress writes a point that is not 0.
enum class PointPart { kLeftOut, kShown };

// "zone:net/node", with ".point" when the point part is shown and the point
// is not 0. Empty when the zone is 0.
std::string FormatAddress(const FidoAddress& a, PointPart point = PointPart::kShown);

// "zone:net/node" always, also for zone 0.
std::string FormatNodeAddress(const FidoAddress& a);

// Whether FormatAddress(a) is `text`, without making that text.
bool FormatsAs(const FidoAddress& a, std::string_view text);

bool SameAddress(const FidoAddress& a, const FidoAddress& b);
