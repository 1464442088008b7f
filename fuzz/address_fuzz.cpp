// ParseAddress on any text; a parsed address survives its own text form.
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FidoAddress a = ParseAddress(text);
  std::string full = FormatAddress(a);
  std::string node = FormatNodeAddress(a);
  fuzz::Check(a.IsEmpty() == full.empty(), "an address has a text exactly when its zone is set",
              full);
  if (!a.IsEmpty()) {
    FidoAddress back = ParseAddress(full);
    fuzz::Check(SameAddress(a, back) && a.point == back.point, "the text form parses back", full);
  }
  FidoAddress n = ParseAddress(node);
  fuzz::Check(n.zone == a.zone && n.net == a.net && n.node == a.node, "the node form parses back",
              node);
  return 0;
}
