// The journal's record of one accepted TIC: everything the steps after the
// move need, so that a run that stops between two of them leaves the rest
// for the next run instead of losing it with the TIC. A record is a small
// text file: the header, written whole under a temporary name and renamed
// into place, then one line appended per step done.
//
//   FERRO JOURNAL 1
//   Tic A.TIC
//   AreaNumber 3
//   Directory /srv/fido/files/util/
//   Area FDNUTIL
//   File GAME.ZIP
//   ...
//   SeenBy  2:250/100
//   Downlink 2:250/200
//   Downlink 1:100/5.3
//   --
//   Done moved
//   TicFor 0 TI050937.TIC
//   Done downlink 0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fido_address.h"
#include "core/dupe_history.h"
#include "core/tic_file.h"
#include "platform/result.h"

// The steps of an import that come after the record is written, in order.
// kHeld marks an import that became a hold instead (a file of that name
// was in the area already): file and TIC go to HOLD. kDupeRecorded is the
// import's row in the dupe history, written once the file is moved.
enum class ImportStep { kMoved, kListed, kIndexed, kTicDeleted, kMagic, kHeld, kDupeRecorded };

struct JournalDownlink {
  FidoAddress address;
  std::string tic_name;  // the TIC written for it, once written
  bool done = false;     // both attaches saved
};

struct JournalRecord {
  std::string tic_name;         // in the inbound directory
  int32_t area_number = 0;      // in TICAREAS.DAT
  int32_t bbs_area_number = 0;  // the TriBBS file area, 0 or less for pass-through
  uint64_t file_size = 0;       // of the file as it arrived in the inbound
  std::string directory;        // the area's directory; the file goes to directory + tic.File
  FidoAddress use_aka;          // the node's address for the area
  TicInfo tic;                  // the values as they go on
  std::vector<std::string> seen_by;
  std::vector<std::string> path;
  std::vector<JournalDownlink> downlinks;  // in slot order; empty when not a hub
  bool forward = false;                    // hub mode was on when the TIC was accepted
  // The key the dupe check let through and the time of the import, for
  // the dupe history; an empty file when there is no row to write (the
  // check was off, a hatch, a record from before the row was a step).
  DupeKey dupe_key;
  int64_t dupe_time = 0;

  // Steps done.
  bool moved = false, listed = false, indexed = false, tic_deleted = false, magic = false;
  bool held = false;
  bool dupe_recorded = false;

  bool StepDone(ImportStep step) const;
  void MarkStep(ImportStep step);
  // Every step and every downlink done: the record can go.
  bool Finished() const;
};

// The header text (without marks).
std::string EncodeJournalHeader(const JournalRecord& record);

// The header and the marks of what the record holds done already, for a
// record begun with steps done (a hatch has only its downlinks to do):
// written whole, so that no run finds the record without its marks.
std::string EncodeJournalRecord(const JournalRecord& record);

// The mark lines, each ending in "\n".
std::string StepMarkLine(ImportStep step);
std::string TicForMarkLine(size_t downlink, const std::string& tic_name);
std::string DownlinkDoneMarkLine(size_t downlink);

// Header and marks. A last line without its line end (a write cut short)
// is passed over; anything else that does not read is a failure naming it.
[[nodiscard]] Result<JournalRecord> DecodeJournalRecord(std::string_view text);

// Whether `text` holds a whole header: its end-of-header line is there.
bool HasWholeHeader(std::string_view text);

// Whether the record in `text` is finished (JournalRecord::Finished), read
// and checked as DecodeJournalRecord does, without keeping its values.
[[nodiscard]] Result<bool> JournalRecordFinished(std::string_view text);

// What of a record tells whether it is finished, and nothing more: its
// steps, whether it waits for a dupe row, its downlinks' done marks.
JournalRecord ProgressOf(const JournalRecord& record);
// Does mark lines (each ending in "\n") on such a record; fails, naming
// the line, when one does not read as a mark.
[[nodiscard]] Status ApplyJournalMarks(std::string_view lines, JournalRecord* progress);

// What a record that does not read held before its first line that does
// not: the header fields and marks up to there. `finishable` when the TIC,
// its file, its directory and every field before the lists were read; the
// lists (SEEN-BY, path, downlinks) and the marks are then as far as they go.
struct ReadablePart {
  JournalRecord record;
  bool finishable = false;
};
ReadablePart DecodeReadablePart(std::string_view text);

// The mark lines of every step the record has done, in one text.
std::string EncodeJournalMarks(const JournalRecord& record);
