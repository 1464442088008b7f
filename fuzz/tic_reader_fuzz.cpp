// ReadTic on any file: the values keep to their widths, File and Replaces
// never name a directory or a drive, and the SEENBY and PATH entries keep
// to theirs.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "core/run_context.h"
#include "core/tic_file.h"

namespace {

bool NamesOnlyAFile(const std::string& name) {
  return name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = fuzz::ScratchDirectory() + "/IN.TIC";
  fuzz::WriteHostFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  std::string console_text;
  Console console(&console_text);
  FixedClock clock(DosDateTime{});
  RunContext ctx(console, clock);
  TicInfo tic;
  if (!ReadTic(ctx, file, &tic)) return 0;
  fuzz::Check(tic.Area.size() <= 25, "Area keeps 25 characters", tic.Area);
  fuzz::Check(tic.File.size() <= 250, "File keeps 250 characters", tic.File);
  fuzz::Check(tic.Origin.size() <= 13, "Origin keeps 13 characters");
  fuzz::Check(tic.Desc.size() <= 250, "Desc keeps 250 characters");
  fuzz::Check(tic.Crc.size() <= 26, "Crc keeps 26 characters");
  fuzz::Check(tic.From.size() <= 250, "From keeps 250 characters");
  fuzz::Check(tic.Replaces.size() <= 21, "Replaces keeps 21 characters");
  fuzz::Check(tic.Magic.size() <= 24, "Magic keeps 24 characters");
  fuzz::Check(tic.Pw.size() <= 252, "Pw keeps 252 characters");
  fuzz::Check(NamesOnlyAFile(tic.File), "File names only a file", tic.File);
  fuzz::Check(NamesOnlyAFile(tic.Replaces), "Replaces names only a file", tic.Replaces);
  for (const PassedTicLine& p : tic.Passed)
    fuzz::Check(p.line.size() <= 255, "a passed line keeps 255 characters");
  for (const std::string& e : ctx.seen_by.entries())
    fuzz::Check(e.size() <= 50, "a SEENBY entry keeps 50 characters");
  for (const std::string& e : ctx.path.entries())
    fuzz::Check(e.size() <= 100, "a PATH entry keeps 100 characters");
  return 0;
}
