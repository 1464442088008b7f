// The DOS wildcard matcher: pattern NUL name. Matching ignores case, a name
// without wildcards matches itself, and a pattern that counts as matching
// everything matches every name of DOS form (up to 8 + 3 characters).
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/dos_name.h"

namespace {

bool IsDosForm(std::string_view name) {
  size_t dot = name.find('.');
  if (dot != name.rfind('.')) return false;
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && ext.size() <= 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzz::SplitInput(data, size, 2);
  std::string_view pattern = parts[0];
  std::string_view name = parts.size() > 1 ? parts[1] : parts[0];
  bool match = dos::WildcardMatch(pattern, name);
  fuzz::Check(match == dos::WildcardMatch(dos::UpperAscii(pattern), dos::UpperAscii(name)),
              "matching ignores case");
  if (!dos::HasWildcards(name)) fuzz::Check(dos::WildcardMatch(name, name), "a name matches itself", name);
  fuzz::Check(dos::WildcardMatch("*.*", name), "*.* matches every name", name);
  if (dos::MatchesEverything(pattern) && IsDosForm(name))
    fuzz::Check(match, "a match-everything pattern matches every DOS name", name);
  return 0;
}
