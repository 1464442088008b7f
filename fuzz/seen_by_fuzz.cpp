// SeenBySet on any lines: no crash, and every whole address it is given in
// full form (zone:net/node) is known, unless it ends a full-width entry.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/fido_address.h"
#include "common/tic_line_widths.h"
#include "core/seen_by.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The entries as the TIC reader keeps them: cut to the entry width.
  std::vector<std::string> entries;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    entries.emplace_back(text.substr(at, std::min(end - at, kSeenByWidth)));
    at = end + 1;
  }
  SeenBySet seen(entries, kSeenByWidth, 2);
  for (const std::string& entry : entries) {
    size_t at = 0;
    while (at < entry.size()) {
      size_t start = entry.find_first_not_of(" \t,", at);
      if (start == std::string::npos) break;
      size_t end = entry.find_first_of(" \t,", start);
      if (end == std::string::npos) end = entry.size();
      std::string token = entry.substr(start, end - start);
      at = end;
      if (end == entry.size() && entry.size() >= kSeenByWidth) break;
      if (token.find('@') != std::string::npos) continue;
      if (std::optional<FidoAddress> a = ReadAddress(token))
        fuzz::Check(seen.Contains(*a), "a whole address in full form is known", token);
    }
  }
  return 0;
}
