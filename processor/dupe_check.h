// The dupe check: a file an area imported within the last days (same
// name, same CRC) is not imported or sent on again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

struct RunContext;
struct TicAtHand;
struct TicInfo;
class DupeHistory;

// Opens DUPES.DB of the data directory into *history. A history that
// cannot be used is a failure whose text names the file and why: the run
// must stop before it touches any TIC, and the history is never reset.
[[nodiscard]] Status OpenDupeHistory(RunContext& ctx, DupeHistory* history);

enum class DupeVerdict {
  kNew,        // its key noted in the TicAtHand for NoteImported
  kDuplicate,  // held with its TIC, or both deleted, after a line
  kWaiting,    // the history or the file could not be read: next run
};

// Looks the arrived file of the TIC up in ctx.dupes; `crc` is the file's
// CRC-32 when the caller has read it already.
DupeVerdict CheckDupe(RunContext& ctx, TicAtHand& at_hand, const TicInfo& tic,
                      const std::string& tic_name, std::optional<uint32_t> crc);

// Records the import of the file CheckDupe let through; nothing when the
// dupe check is off. A failure is told and the run goes on.
void NoteImported(RunContext& ctx, const TicAtHand& at_hand);

// Records the import of a killed run whose move was done but not marked:
// the file is known by its name and CRC in its area (for a file no stage
// rewrote, what arrived). Nothing when the dupe check is off.
void NoteResumedImport(RunContext& ctx, const std::string& area, const std::string& file,
                       const std::string& in_area);
