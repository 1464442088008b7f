// The TIC parser on any text: the values keep to their widths, File and
// Replaces never name a directory or a drive, the SEENBY and PATH entries
// keep to theirs; the text fed in pieces cut anywhere reads the same as
// whole; and a TIC written from what was read reads back to the same
// values (the writer adds its own Path line after the others, and writes
// a SEENBY entry after two blanks of its own).
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "core/tic_file.h"
#include "fuzz/support/fuzz_support.h"

namespace {

bool NamesOnlyAFile(const std::string& name) {
  return name.find_first_of("\\/:") == std::string::npos;
}

void CheckWidths(const ReceivedTic& received) {
  const TicInfo& tic = received.info;
  // Area and Origin are kept whole, up to what a line holds: a longer
  // Area is held by the pipeline, never cut into another name.
  fuzz::Check(tic.Area.size() <= 250, "Area keeps at most a line", tic.Area);
  fuzz::Check(tic.File.size() <= 250, "File keeps 250 characters", tic.File);
  fuzz::Check(tic.Origin.size() <= 250, "Origin keeps at most a line");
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
  for (const std::string& e : received.seen_by)
    fuzz::Check(e.size() <= kSeenByWidth, "a SEENBY entry keeps 50 characters");
  for (const std::string& e : received.path)
    fuzz::Check(e.size() <= kPathWidth, "a PATH entry keeps 100 characters");
}

bool SamePassed(const std::vector<PassedTicLine>& a, const std::vector<PassedTicLine>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].keyword != b[i].keyword || a[i].line != b[i].line) return false;
  return true;
}

bool SameValues(const TicInfo& a, const TicInfo& b) {
  return a.Area == b.Area && a.File == b.File && a.Origin == b.Origin && a.Desc == b.Desc &&
         a.Crc == b.Crc && a.From == b.From && a.Replaces == b.Replaces && a.Magic == b.Magic &&
         a.Pw == b.Pw && a.Size == b.Size && a.HasSize == b.HasSize &&
         SamePassed(a.Passed, b.Passed);
}

bool SameTic(const ReceivedTic& a, const ReceivedTic& b) {
  return SameValues(a.info, b.info) && a.seen_by == b.seen_by && a.path == b.path;
}

// Pieces cut at places the input's own bytes choose.
ReceivedTic ParsedInPieces(std::string_view text) {
  TicParser parser;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = 1 + uint8_t(text[at]) % 7;
    if (!parser.Feed(text.substr(at, length))) break;
    at += length;
  }
  return parser.Finish();
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// A TIC written with every value that was read.
std::string Rewritten(const ReceivedTic& received, const std::string& own_path) {
  const TicInfo& tic = received.info;
  TicOut out;
  out.Area = tic.Area;
  out.File = tic.File;
  out.Origin = tic.Origin;
  out.Desc = tic.Desc;
  out.Crc = tic.Crc;
  out.From = tic.From;
  out.To = "2:250/1";
  out.Magic = tic.Magic;
  out.Replaces = tic.Replaces;
  for (const PassedTicLine& p : tic.Passed) out.PassedLines.push_back(p.line);
  out.Size = tic.Size;
  out.WriteSize = tic.HasSize;
  out.Path = received.path;
  out.SeenBy = received.seen_by;
  out.OwnSeenBy = false;
  return FormatTic(out, own_path, &tic.Pw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReceivedTic received = ParseTic(text);
  CheckWidths(received);
  fuzz::Check(SameTic(ParsedInPieces(text), received), "pieces read as the whole text");

  const std::string own_path = "Path 2:250/1 0 Thu Jan  1 00:00:00 1970 UTC";
  ReceivedTic again = ParseTic(Rewritten(received, own_path));
  ReceivedTic want = received;
  // An entry cut to its width may end in blanks, which a reader drops.
  for (std::string& e : want.path) e = WithoutTrailingBlanks(e);
  want.path.push_back(CutTo(own_path.substr(5), kPathWidth));
  for (std::string& e : want.seen_by) e = CutTo(WithoutTrailingBlanks("  " + e), kSeenByWidth);
  fuzz::Check(SameTic(again, want), "a written TIC reads back to what was read");
  return 0;
}
