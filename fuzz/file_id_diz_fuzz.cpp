// ReadFileIdDiz on any FILE_ID.DIZ (the first byte sets StripHighAscii):
// the wrapped lines keep to 20 of 45 characters, hold no control byte at
// all (line ends, ESC, NUL and the rest), and hold no box characters when
// stripping.
#include <sys/stat.h>

#include <string>

#include "bbs/listing.h"
#include "core/run_context.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/clock.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string work = [] {
    std::string d = fuzz::ScratchDirectory() + "/WORK";
    ::mkdir(d.c_str(), 0755);
    return d;
  }();
  if (size == 0) return 0;
  bool strip = data[0] & 1;
  fuzz::WriteHostFile(work + "/FILE_ID.DIZ",
                      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  std::string console_text;
  Console console(&console_text);
  FixedClock clock(DosDateTime{});
  RunContext ctx(console, clock);
  ctx.SetupToLoad().work_dir = work + "\\";
  ctx.SetupToLoad().config.StripHighAscii = strip;
  DescriptionLines lines;
  ReadFileIdDiz(ctx, &lines);
  fuzz::Check(lines.count <= kDescriptionLineCount, "at most 20 lines");
  for (const std::string& l : lines.lines) {
    fuzz::Check(l.size() <= kDescriptionWidth, "a line keeps 45 characters", l);
    for (char c : l) {
      unsigned char b = static_cast<unsigned char>(c);
      fuzz::Check(b >= 32 && b != 127, "no control bytes", l);
      if (strip) fuzz::Check(b < 176 || b > 223, "no box characters when stripping", l);
    }
  }
  return 0;
}
