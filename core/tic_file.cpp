#include "core/tic_file.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/dos_text_lines.h"
#include "common/text.h"
#include "common/version.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// The value of a keyword line: the line cut to `width`, then the keyword and
// the one blank or tab after it removed. Further blanks belong to the value.
std::string ValueOf(std::string_view line, size_t width, size_t keyword_length) {
  std::string_view cut = line.substr(0, width);
  size_t skip = keyword_length + 1;
  return skip >= cut.size() ? std::string() : std::string(cut.substr(skip));
}

// A value without the blanks and tabs a writer left at its end.
std::string TrimmedValueOf(std::string_view line, size_t width, size_t keyword_length) {
  return std::string(WithoutTrailingBlanks(ValueOf(line, width, keyword_length)));
}

// Everything after the last "\", "/" or ":", so a value names a file only.
std::string NamePart(std::string_view value) {
  size_t cut = value.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? value : value.substr(cut + 1));
}

// A SEENBY entry keeps the separator in front (written as a blank, also
// when it was a tab); a PATH entry starts after it. Each is cut to its
// list's width.
std::string SeenByEntryOf(std::string_view line) {
  std::string entry(WithoutTrailingBlanks(line.substr(6)));
  if (!entry.empty()) entry[0] = ' ';
  return CutTo(entry, kSeenByWidth);
}

std::string PathEntryOf(std::string_view line) {
  return CutTo(WithoutTrailingBlanks(line.substr(5)), kPathWidth);
}

void TakeLine(std::string_view line, ReceivedTic* received) {
  size_t separator = line.find_first_of(" \t");
  if (separator == std::string_view::npos) return;
  TicInfo* tic = &received->info;
  std::string_view written_keyword = line.substr(0, separator);
  std::string keyword = UpperCase(written_keyword);
  if (keyword == "AREA")
    tic->Area = TrimmedValueOf(line, kTicLineWidth, 4);
  else if (keyword == "FILE")
    tic->File = TrimmedValueOf(line, kTicLineWidth, 4);
  else if (keyword == "ORIGIN")
    tic->Origin = TrimmedValueOf(line, kTicLineWidth, 6);
  else if (keyword == "DESC")
    tic->Desc = ValueOf(line, kTicLineWidth, 4);
  else if (keyword == "CRC")
    tic->Crc = TrimmedValueOf(line, 30, 3);
  else if (keyword == "FROM")
    tic->From = TrimmedValueOf(line, kTicLineWidth, 4);
  else if (keyword == "REPLACES")
    tic->Replaces = TrimmedValueOf(line, 30, 8);
  else if (keyword == "MAGIC")
    tic->Magic = TrimmedValueOf(line, 30, 5);
  else if (keyword == "PW")
    tic->Pw = TrimmedValueOf(line, kTicLineWidth, 2);
  else if (keyword == "SEENBY")
    received->seen_by.push_back(SeenByEntryOf(line));
  else if (keyword == "PATH")
    received->path.push_back(PathEntryOf(line));
  else if (keyword == "SIZE") {
    tic->Size = TrimmedValueOf(line, kTicLineWidth, 4);
    tic->HasSize = true;
  } else if (IsClassicPassedKeyword(keyword)) {
    std::string value = keyword == "LDESC" ? ValueOf(line, kTicLineWidth, keyword.size())
                                           : TrimmedValueOf(line, kTicLineWidth, keyword.size());
    tic->Passed.push_back({keyword, std::string(written_keyword) + " " + value});
  } else if (keyword != "TO" && keyword != "CREATED") {
    // Kept for a node that passes unknown keywords on; the journal keeps
    // them with the rest.
    tic->Passed.push_back({keyword, std::string(written_keyword) + " " +
                                        ValueOf(line, kTicLineWidth, keyword.size())});
  }
}

uint32_t StemNumber(const std::string& stem) {
  uint32_t number = 0;
  for (size_t i = 2; i < stem.size(); ++i) number = number * 10 + uint32_t(stem[i] - '0');
  return number;
}

// The next stem of the same form: "TI" and six digits, counted on by one.
std::string NextStem(const std::string& stem) {
  uint32_t number = (StemNumber(stem) + 1) % 1000000;  // wraps, like the clock's names
  std::string digits = std::to_string(number);
  return "TI" + std::string(6 - digits.size(), '0') + digits;
}

// The clock's stem, or the one after the last this run wrote when the
// clock's stem is one this run already took: names counted on from
// `first_stem` up to `last_stem` (which may wrap past TI999999) are all
// this run's. So a run that writes TICs faster than the clock's hundredths
// counts on however far it gets ahead, and once the clock passes its names,
// or an hour later comes round below them, the clock's stem stands again.
std::string FirstStemToTry(const std::string& clock_stem, const std::string& first_stem,
                           const std::string& last_stem) {
  if (last_stem.empty() || first_stem.empty()) return clock_stem;
  uint32_t clock = StemNumber(clock_stem), first = StemNumber(first_stem),
           last = StemNumber(last_stem);
  bool taken =
      first <= last ? (first <= clock && clock <= last) : (clock >= first || clock <= last);
  return taken ? NextStem(last_stem) : clock_stem;
}

// The stem to try next for this run, and the run's record of its names.
std::string TakeStem(RunState& state, const std::string& clock_stem) {
  std::string stem = FirstStemToTry(clock_stem, state.first_tic_stem, state.last_tic_stem);
  if (stem == clock_stem) state.first_tic_stem = clock_stem;
  return stem;
}

// The log's line for a TIC that could not be stored: the run ends right
// after it, and the console's DOS error text alone names no file.
void LogTicNotSaved(RunIo& io, const std::string& name, dos::DosError code) {
  LogLine(io, "Error Saving    : " + name + " - " + IoFailureText(code));
}

// Puts a finished TIC into `dir` under the stem or, when that name is
// taken, the next free name of the same form; *stem gets the name used. The
// text is written whole under a temporary name and renamed into place
// without replacing anything, so the mailer never finds half a TIC under a
// final name.
Status StoreTicFile(RunIo& io, const std::string& dir, const std::string& text, std::string* stem) {
  // Made aside: the outbound takes only the TIC's final name.
  Result<dos::UniqueFile> made =
      dos::CreateUniqueFile(dir, "~ferro", ".tmp", dos::TemporaryPlace::kAside);
  if (!made) {
    TRY(ReportIoError(io, made.dos_error(), true));
    LogTicNotSaved(io, dir + *stem + ".TIC", made.dos_error());
    // Writing to the file that was not created is what fails.
    return Fail(dos::kFileNotOpen, IoErrorText(dos::kFileNotOpen));
  }
  dos::DosFile& file = made->file;
  Status e = file.Write(text);
  Status closed = file.Close();
  if (e) e = closed;
  std::string leaf = *stem + ".TIC";
  if (e) {
    e = dos::PlaceNewFile(*made, &leaf, [](std::string_view taken) {
      return NextStem(std::string(taken.substr(0, 8))) + ".TIC";
    });
    *stem = leaf.substr(0, 8);
  }
  if (!e) {
    (void)dos::ExactDelete(file.host_path());
    TRY(ReportIoError(io, e, true));
    LogTicNotSaved(io, dir + *stem + ".TIC", e.dos_error());
    return Fail(e.dos_error(), IoErrorText(e.dos_error()));
  }
  return {};
}

}  // namespace

bool IsClassicPassedKeyword(std::string_view keyword) {
  return keyword == "LDESC" || keyword == "LFILE" || keyword == "FULLNAME" ||
         keyword == "AREADESC" || keyword == "DATE";
}

bool TicParser::Feed(std::string_view piece) {
  if (ended_) return false;
  for (char c : piece) {
    DosLineSplitter::Event e = lines_.Take(c);
    if (e == DosLineSplitter::Event::kLine) TakeLine(lines_.line(), &tic_);
    if (e == DosLineSplitter::Event::kEndOfText) {
      ended_ = true;
      return false;
    }
  }
  return true;
}

ReceivedTic TicParser::Finish() {
  if (lines_.Finish()) TakeLine(lines_.line(), &tic_);
  ReceivedTic done = tic_;
  TicInfo& info = done.info;
  const std::string file_name = NamePart(info.File);
  const std::string replaces_name = NamePart(info.Replaces);
  info.FileHadPath = file_name != info.File;
  info.ReplacesHadPath = replaces_name != info.Replaces;
  info.File = UpperCase(file_name);
  info.Replaces = replaces_name;
  info.Area = UpperCase(info.Area);
  return done;
}

ReceivedTic ParseTic(std::string_view text) {
  TicParser parser;
  parser.Feed(text);
  return parser.Finish();
}

Result<ReceivedTic> ReadTic(RunIo& io, std::string_view full_name, dos::EntryFacts* entry) {
  dos::DosFile file;
  dos::ArrivalOpened opened = file.OpenArrival(full_name);
  const dos::EntryFacts& facts = opened.facts;
  if (!opened.opened) {
    const dos::DosError e = opened.opened.dos_error();
    if (entry) {
      *entry = facts;
      bool absent = e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kInvalidDrive;
      bool not_plain = e == dos::kAccessDenied && !facts.host_path.empty();
      if (absent || not_plain) return Fail(e, IoErrorText(e));
    }
    TRY(ReportIoError(io, e, true));
    return Fail(e, IoErrorText(e));
  }
  if (entry) *entry = facts;
  TicParser parser;
  char buf[16384];
  uint64_t total = 0;
  for (;;) {
    Result<size_t> read = file.ReadSome(buf, sizeof buf);
    if (!read) {
      TRY(ReportIoError(io, read.dos_error(), true));
      return Fail(read.dos_error(), IoErrorText(read.dos_error()));
    }
    const size_t got = *read;
    total += got;
    if (got == 0 || !parser.Feed(std::string_view(buf, got))) break;
    // A short read that reaches the size the open saw is the end: no
    // further read is needed to learn it.
    if (got < sizeof buf && total >= facts.size) break;
  }
  (void)file.Close();
  return parser.Finish();
}

std::string OwnPathLine(const std::string& from, const DosDateTime& now) {
  // The time part is made once a second: a hub writes many TICs in one.
  struct TimePart {
    int64_t seconds = INT64_MIN;
    std::string text;  // " seconds asctime UTC"
  };
  static thread_local TimePart last;
  const int64_t seconds = UnixSeconds(now);
  if (seconds != last.seconds) {
    last.text =
        " " + std::to_string(seconds) + " " + AsctimeText(UniversalDateTime(seconds)) + " UTC";
    last.seconds = seconds;
  }
  std::string line;
  line.reserve(5 + from.size() + last.text.size());
  line.append("Path ").append(from).append(last.text);
  return line;
}

std::string NextTicName(RunIo& io, RunState& state) {
  // Taken for this run at once, so the next planned name is another.
  state.last_tic_stem = TakeStem(state, TicStem(io.clock.Now()));
  return state.last_tic_stem + ".TIC";
}

std::string FormatTic(const TicOut& tic, std::string_view own_path_line,
                      const std::string* password) {
  const std::string file = dos::NameAndExtension(tic.File);
  // The lines in order, each a keyword and a value, walked twice: once to
  // size the text, once to write it in place. A TIC is made for every
  // downlink.
  auto each_line = [&](auto&& line) {
    line("Area ", tic.Area);
    line("Origin ", tic.Origin);
    line("From ", tic.From);
    line("File ", file);
    line("Desc ", tic.Desc);
    for (const std::string& passed : tic.PassedLines) line(passed, {});
    line("CRC ", tic.Crc);
    if (tic.WriteSize) line("Size ", tic.Size);
    line("To ", tic.To);
    if (!tic.Magic.empty()) line("Magic ", tic.Magic);
    if (!tic.Replaces.empty()) line("Replaces ", tic.Replaces);
    line("Created By FERRO Version ", kVersionNumber);
    for (const std::string& entry : tic.Path) line("Path ", entry);
    line(own_path_line, {});
    for (const std::string& entry : tic.SeenBy) line("Seenby  ", entry);
    if (tic.OwnSeenBy) line("Seenby  ", tic.From);
    if (password) line("Pw ", *password);
  };
  size_t size = 0;
  each_line([&size](std::string_view keyword, std::string_view value) {
    size += keyword.size() + value.size() + 2;
  });
  std::string text(size, '\0');
  char* at = text.data();
  auto put = [&at](std::string_view piece) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  each_line([&put](std::string_view keyword, std::string_view value) {
    put(keyword);
    put(value);
    put("\r\n");
  });
  return text;
}

Result<std::string> WriteTic(RunContext& ctx, const TicOut& tic, std::string_view planned_name) {
  std::string stem = planned_name.size() == 12 ? std::string(planned_name.substr(0, 8))
                                               : TakeStem(ctx.state, TicStem(ctx.io.clock.Now()));
  std::string own_path = OwnPathLine(tic.From, ctx.io.clock.Now());
  const NodeRecord* node = FindNodeByAddressText(ctx.state, tic.To);
  std::string text = FormatTic(tic, own_path, node ? &node->Password : nullptr);
  if (Status stored = StoreTicFile(ctx.io, ctx.setup.config.OutboundPath, text, &stem); !stored)
    return stored.error();
  ctx.state.last_tic_stem = stem;
  return stem + ".TIC";
}
