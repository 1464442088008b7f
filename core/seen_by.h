// The nodes a TIC has been seen by, read from its SEEN-BY entries as they
// were kept: one or more addresses per entry, a 2D form ("250/100") taking
// the zone of the address before it and a bare node ("101") its zone and
// net, as echomail writes them. Tokens that do not read are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/fido_address.h"

class SeenBySet {
 public:
  // `entry_width` is the width entries were cut to: the last token of an
  // entry that long may be a cut address and is not taken. `first_zone`
  // is the zone of a 2D form before any zone was named.
  SeenBySet(const std::vector<std::string>& entries, size_t entry_width, uint16_t first_zone);

  void Add(const FidoAddress& a) { keys_.insert(Key(a)); }
  bool Contains(const FidoAddress& a) const { return keys_.count(Key(a)) != 0; }
  size_t size() const { return keys_.size(); }

 private:
  static uint64_t Key(const FidoAddress& a) {
    return uint64_t(a.zone) << 48 | uint64_t(a.net) << 32 | uint64_t(a.node) << 16 | a.point;
  }
  std::unordered_set<uint64_t> keys_;
};
