// WrapText on any description: at most 20 lines of at most 45 characters,
// every line that is not empty filled to 45.
#include <string>

#include "bbs/listing.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string console_text;
  Console console(&console_text);
  DescriptionLines lines;
  WrapText(console, std::string_view(reinterpret_cast<const char*>(data), size), &lines);
  fuzz::Check(lines.count <= kDescriptionLineCount, "at most 20 lines");
  for (const std::string& l : lines.lines) {
    fuzz::Check(l.size() <= kDescriptionWidth, "a line keeps 45 characters", l);
    fuzz::Check(l.empty() || l.size() == kDescriptionWidth, "a line is filled to 45", l);
  }
  return 0;
}
