// The DOS wildcard matcher: pattern NUL name. Matching ignores case, a name
// without wildcards matches itself, and a pattern counts as matching
// everything exactly when it matches every name of DOS form (up to 8 + 3
// characters).
#include <string>
#include <vector>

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

// Names of every length of DOS form, in two alphabets, so that no pattern
// with a plain character in it matches them all.
const std::vector<std::string>& Probes() {
  static const std::vector<std::string> probes = [] {
    std::vector<std::string> out;
    for (const char* letters : {"ABCDEFGH", "QRSTUVWX"}) {
      for (size_t nl = 1; nl <= 8; ++nl) {
        for (size_t el = 0; el <= 3; ++el) {
          std::string name(letters, nl);
          if (el) name += "." + std::string(letters + 5 - el, el);
          out.push_back(name);
        }
      }
    }
    return out;
  }();
  return probes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzz::SplitInput(data, size, 2);
  std::string_view pattern = parts[0];
  std::string_view name = parts.size() > 1 ? parts[1] : parts[0];
  bool match = dos::WildcardMatch(pattern, name);
  fuzz::Check(match == dos::WildcardMatch(dos::UpperAscii(pattern), dos::UpperAscii(name)),
              "matching ignores case");
  if (!dos::HasWildcards(name))
    fuzz::Check(dos::WildcardMatch(name, name), "a name matches itself", name);
  fuzz::Check(dos::WildcardMatch("*.*", name), "*.* matches every name", name);
  if (dos::MatchesEverything(pattern) && IsDosForm(name))
    fuzz::Check(match, "a match-everything pattern matches every DOS name", name);
  // And the other way: a pattern that matches every DOS name counts as
  // matching everything (a Replaces of it is never honoured).
  bool all = true;
  for (const std::string& probe : Probes()) all = all && dos::WildcardMatch(pattern, probe);
  if (all)
    fuzz::Check(dos::MatchesEverything(pattern), "this pattern matches every DOS name", pattern);
  return 0;
}
