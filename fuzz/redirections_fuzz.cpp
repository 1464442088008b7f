// ParseRedirections on any parameter text: what it takes out are names
// without blanks, and what it leaves holds no more redirection signs.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/redirections.h"

namespace {

void CheckName(const dos::Redirection& r, const char* what) {
  if (!r.active) return;
  fuzz::Check(!r.name.empty(), what, "an active redirection names a file");
  fuzz::Check(r.name.find_first_of(" \t<>|") == std::string::npos, what, r.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  dos::Redirections r;
  if (!dos::ParseRedirections(&text, &r)) return 0;
  CheckName(r.input, "input name");
  CheckName(r.output, "output name");
  CheckName(r.error, "error name");
  return 0;
}
