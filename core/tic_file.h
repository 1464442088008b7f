// TIC files: reading one that arrived, writing one for a downlink. The text
// is read into a value and a value formatted into text without touching a
// file; ReadTic and WriteTic put the file work around that.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos_text_lines.h"
#include "common/tic_line_widths.h"
#include "platform/result.h"

struct RunContext;
struct RunIo;
struct RunState;
struct DosDateTime;
namespace dos {
struct EntryFacts;
}

// The longest file name a TIC may give: what the classic File field keeps.
constexpr size_t kTicFileNameWidth = 27;

// The longest area name a TIC may give: what an area record keeps. A TIC
// naming a longer one is set aside, since a cut name is another area.
constexpr size_t kTicAreaNameWidth = 30;

// The longest TIC line read: the rest of a longer one is passed over.
constexpr size_t kTicLineWidth = 255;

// A line that travels on to every forwarded TIC as it came.
struct PassedTicLine {
  // Upper-cased: LDESC, LFILE, FULLNAME, AREADESC, DATE; or a keyword the
  // reader does not know, passed on only when [tics] pass_unknown says so.
  std::string keyword;
  std::string line;  // keyword as written, one blank, value
};

// LDESC, LFILE, FULLNAME, AREADESC and DATE: the lines always passed on.
bool IsClassicPassedKeyword(std::string_view keyword);

// The values of one TIC file (all empty before each read).
struct TicInfo {
  // The whole name, however long: a name longer than kTicAreaNameWidth is
  // one no area record holds, and the pipeline sets the TIC aside.
  std::string Area;
  // The whole name, however long: a name longer than kTicFileNameWidth is
  // one the node cannot keep, and the pipeline sets the TIC aside.
  std::string File;
  std::string Origin;  // whole: a cut address is another node
  std::string Desc;
  std::string Crc;
  std::string From;
  std::string Replaces;
  std::string Magic;
  std::string Pw;
  std::string Size;  // as written; HasSize tells an empty one from none
  bool HasSize = false;
  // LDesc, Lfile, Fullname, Areadesc and Date lines, and those of unknown
  // keywords, in their order. To and Created lines are never kept: each
  // node writes its own.
  std::vector<PassedTicLine> Passed;
  // The File or Replaces line named a directory or drive ("\", "/" or
  // ":"), which File and Replaces above no longer hold: such a TIC is
  // another node's attempt to reach outside the area.
  bool FileHadPath = false;
  bool ReplacesHadPath = false;
};

// A TIC as it arrived: its values, and its SEENBY and PATH entries in the
// order of their lines. A SEENBY entry keeps the separator in front of the
// address (as a blank, also when it was a tab); a PATH entry starts after
// it. Each entry is cut to kSeenByWidth or kPathWidth.
struct ReceivedTic {
  TicInfo info;
  std::vector<std::string> seen_by;
  std::vector<std::string> path;
};

// Reads TIC text as it comes, in pieces cut anywhere. CR LF, a lone CR or
// a lone LF end a line, byte 26 ends the text; a line keeps at most 255
// characters and the rest of a longer one is passed over. Keywords are
// read without regard to case; each value starts after the one blank or
// tab that follows its keyword, within the width its field keeps.
class TicParser {
 public:
  // Answers false once byte 26 has ended the text: what follows is not read.
  bool Feed(std::string_view piece);
  // The values of the text fed so far, its last line counted when it has
  // no line end. File names only a file (upper-cased), Replaces too, and
  // Area is upper-cased. Area, File and Origin are kept whole.
  ReceivedTic Finish();

 private:
  ReceivedTic tic_;
  DosLineSplitter lines_{kTicLineWidth};
  bool ended_ = false;
};

// The whole text at once.
ReceivedTic ParseTic(std::string_view text);

// Reads the TIC of that full name. Only a regular file is read (never
// through a link, never a FIFO), and nothing after byte 26. A TIC that
// cannot be opened or read: its DOS error text on the console, and the
// failure (with the DOS number) for the caller, who passes it over.
// With `entry` given, what the open found of the file goes there (its host
// path, kind, attributes, size), and an entry that is not there or is no
// regular file fails without a line: the caller tells them apart by it.
[[nodiscard]] Result<ReceivedTic> ReadTic(RunIo& io, std::string_view full_name,
                                          dos::EntryFacts* entry = nullptr);

// The texts WriteTic puts into a new TIC.
struct TicOut {
  std::string File, Desc, Area, Origin, From, To, Magic, Replaces, Crc;
  // Lines after Desc, as they came in (LDesc and the like).
  std::vector<std::string> PassedLines;
  // A "Size" line after the CRC line, when set.
  std::string Size;
  bool WriteSize = false;
  // The PATH entries before the node's own Path line, and the SEENBY
  // entries, each written after its keyword as it is.
  std::vector<std::string> Path;
  std::vector<std::string> SeenBy;
  // The node's own SEEN-BY line after the others; off when they list the
  // node already.
  bool OwnSeenBy = true;
};

// The text of a TIC, CR LF after each line: `own_path_line` follows the
// received Path lines, and a Pw line ends the text when `password` is given
// (the receiver's, from TICPASS.DAT).
std::string FormatTic(const TicOut& tic, std::string_view own_path_line,
                      const std::string* password);

// Writes a new TIC into OutboundPath, never over an existing file, and
// answers its name (stem + ".TIC", no directory). A TIC that cannot be
// written: its DOS error text on the console, and the failure (with the DOS
// number) for the caller; nothing is left under a final name.
// `planned_name`, when given, is the name NextTicName answered: the TIC
// takes it unless another file took it meanwhile.
[[nodiscard]] Result<std::string> WriteTic(RunContext& ctx, const TicOut& tic,
                                           std::string_view planned_name = {});

// A name for the next TIC, taken for this run (no later TIC of the run
// plans it), so that it can be recorded before the TIC is written.
std::string NextTicName(RunIo& io, RunState& state);

// "Path 2:250/100 826207509 Thu Mar  7 14:05:09 1996 UTC": the moment of
// the reading in Unix seconds and in universal time, so that every hop's
// line is counted on one clock whatever the node's time zone.
std::string OwnPathLine(const std::string& from, const DosDateTime& now);
