// The dupe check: a file an area imported within the last days (same
// name, same CRC) is not imported or sent on again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

struct RunContext;
struct RunIo;
struct RunSetup;
struct RunState;
struct TicAtHand;
struct TicInfo;
class DupeHistory;
struct DupeKey;

// Opens DUPES.DB of the data directory into *history. A history that
// cannot be used is a failure whose text names the file and why: the run
// must stop before it touches any TIC, and the history is never reset.
[[nodiscard]] Status OpenDupeHistory(RunIo& io, const RunSetup& setup, DupeHistory* history);

enum class DupeVerdict {
  kNew,        // its key noted in the TicAtHand for RecordImport
  kDuplicate,  // held with its TIC, or both deleted, after a line
  kWaiting,    // the history or the file could not be read: next run
};

// Looks the arrived file of the TIC up in ctx.state.dupes; `crc` is the file's
// CRC-32 when the caller has read it already.
DupeVerdict CheckDupe(RunContext& ctx, TicAtHand& at_hand, const TicInfo& tic,
                      const std::string& tic_name, std::optional<uint32_t> crc);

// The time the dupe history gives an import made now.
int64_t DupeHistoryNow(RunIo& io);

// Records the import of the file CheckDupe let through (its key, at the
// time of the import). True when it is recorded, or when the dupe check is
// off and nothing is to be; a failure is told, and the caller keeps the
// row for a later run.
bool RecordImport(RunIo& io, RunState& state, const DupeKey& key, int64_t imported);

// Records the import of a killed run whose move was done but not marked,
// from a journal record without the key (written before the row was one
// of its steps): the file is known by its name and CRC in its area (for a
// file no stage rewrote, what arrived). Nothing when the dupe check is off.
void NoteResumedImport(RunIo& io, RunState& state, const std::string& area, const std::string& file,
                       const std::string& in_area);
