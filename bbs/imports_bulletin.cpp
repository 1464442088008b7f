/*
 * Writes a framed text table of import counts per area to the configured bulletin file, top to
 * bottom in one pass. Heading lines are built in memory first, then each tally entry is looked up
 * by area number and turned into a row, and the end line and bottom border follow. All lines go
 * through one writer that adds CR LF and turns a failed write into the end of the run. Every row
 * must fill exactly 49 columns between the borders, or the right edge goes out of line.
 */
#include "bbs/imports_bulletin.h"

#include "common/text.h"
#include "core/area_file.h"
#include "core/date_text.h"
#include "core/import_tally.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/file_system.h"

namespace {

// Box characters of code page 437.
constexpr char kTopLeft = char(218);
constexpr char kTopRight = char(191);
constexpr char kBottomLeft = char(192);
constexpr char kBottomRight = char(217);
constexpr char kHorizontal = char(196);
constexpr char kVertical = char(179);

const std::string kIndent(14, ' ');

std::string Framed(std::string_view inside) {
  return kIndent + kVertical + std::string(inside) + kVertical;
}

// A line that cannot be written ends the run with its DOS error number.
Status WriteLine(dos::DosFile& file, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  if (Status e = file.Write(line); !e) return RunEnds(dos::Number(e.dos_error()));
  return {};
}

}  // namespace

// The parts add up to the frame's 49 columns: 1 + 30 + 7 + 8 + 3.
std::string BulletinRow(std::string_view area_name, unsigned count) {
  std::string number = std::to_string(count);
  // The size test keeps the unsigned subtraction from wrapping. A count of 1234 gets four blanks
  // in front, while one of nine or more digits stays whole and widens the row.
  if (number.size() < 8) number = std::string(8 - number.size(), ' ') + number;
  return Framed(" " + PadRight(area_name, ' ', 30) + std::string(7, ' ') + number + "   ");
}

Status WriteImportsBulletin(RunContext& ctx) {
  dos::DosFile file;
  if (Status e = file.Open(ctx.setup.config.BulletinFile, dos::OpenMode::kCreate); !e) {
    TRY(ReportIoError(ctx.io, e, true));
  }
  const std::string blank_row = Framed(std::string(49, ' '));
  // The start line has 33 fixed columns, so date and time together must take 16 to reach 49.
  std::vector<std::string> head = {
      "",
      "",
      kIndent + kTopLeft + std::string(49, kHorizontal) + kTopRight,
      Framed(" Ferro Imports Started At: " + DateText(ctx.io.clock) + " " + ctx.setup.start_time +
             std::string(5, ' ')),
      blank_row,
      Framed(" Area Name" + std::string(32, ' ') + "Files  "),
      blank_row,
  };
  for (const std::string& line : head) TRY(WriteLine(file, line));
  for (const ImportEntry& entry : ctx.state.import_tally) {
    // Declared inside the loop so that one row's area name cannot carry over into the next.
    AreaRecord area;  // a record that cannot be read shows no name
    TRY(ReadArea(ctx.io, ctx.state, entry.area_number, &area));
    TRY(WriteLine(file, BulletinRow(area.AreaName, entry.count)));
  }
  // The end time is read when its line is written.
  TRY(WriteLine(file, blank_row));
  if (Status s = WriteLine(file, Framed(" Ferro Imports Ended At: " + DateText(ctx.io.clock) + " " +
                                        TimeText(ctx.io.clock) + std::string(7, ' ')));
      !s)
    return s;
  const std::string bottom = kIndent + kBottomLeft + std::string(49, kHorizontal) + kBottomRight;
  TRY(WriteLine(file, bottom));
  // Reached only after every line was written, so a write that ends the run leaves the tally
  // uncleared.
  ClearImports(ctx.state);
  if (Status e = file.Close(); !e) return RunEnds(dos::Number(e.dos_error()));
  return {};
}
