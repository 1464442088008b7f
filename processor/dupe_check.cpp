#include "processor/dupe_check.h"

#include <string>

#include "common/crc32.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "core/dupe_history.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_at_hand.h"
#include "core/tic_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "processor/hold.h"

namespace {

constexpr const char* kHistoryLabel = "Dupe History    : ";

int64_t Now(RunIo& io) { return CalendarSeconds(io.clock.Now()); }

}  // namespace

Status OpenDupeHistory(RunIo& io, const RunSetup& setup, DupeHistory* history) {
  const std::string name = setup.start_directory + "\\" + kDupeHistoryFileName;
  return history->Open(name, Now(io), setup.settings.dupe_days);
}

DupeVerdict CheckDupe(RunContext& ctx, TicAtHand& at_hand, const TicInfo& tic,
                      const std::string& tic_name, std::optional<uint32_t> crc) {
  const std::string file = ctx.setup.config.InboundPath + tic.File;
  if (!crc) {
    Result<uint32_t> taken = FileCrc32(file);
    if (!taken) {
      ConsoleAndLog(ctx.io, kHistoryLabel + tic.File + " - " + IoErrorText(taken.dos_error()) +
                                "; left for the next run");
      return DupeVerdict::kWaiting;
    }
    crc = *taken;
  }
  DupeKey key{UpperCase(tic.Area), UpperCase(tic.File), *crc};
  Result<std::optional<int64_t>> imported = ctx.state.dupes->ImportedAt(key, Now(ctx.io));
  if (!imported) {
    ConsoleAndLog(
        ctx.io, kHistoryLabel + imported.error().text + "; " + tic_name + " left for the next run");
    return DupeVerdict::kWaiting;
  }
  if (!imported->has_value()) {
    at_hand.dupe_key = key;
    return DupeVerdict::kNew;
  }
  ConsoleAndLog(ctx.io, "Duplicate File  : " + tic.File + " - " + key.area + " took it with CRC " +
                            Crc32Text(key.crc) + " within the last " +
                            std::to_string(ctx.setup.settings.dupe_days) + " days");
  if (ctx.setup.settings.dupes_deleted) {
    ConsoleAndLog(ctx.io, "Deleting Duplicate : " + tic.File + " and " + tic_name);
    // The TIC goes only with its file: one left alone is found again.
    if (dos::DeleteFile(file)) (void)dos::DeleteFile(ctx.setup.config.InboundPath + tic_name);
    return DupeVerdict::kDuplicate;
  }
  ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
  if (MoveToHold(ctx, tic.File)) (void)MoveToHold(ctx, tic_name);
  return DupeVerdict::kDuplicate;
}

int64_t DupeHistoryNow(RunIo& io) { return Now(io); }

bool RecordImport(RunIo& io, RunState& state, const DupeKey& key, int64_t imported) {
  if (state.dupes == nullptr || key.file.empty()) return true;
  Status s = state.dupes->Record(key, imported);
  if (!s) ConsoleAndLog(io, kHistoryLabel + s.error().text);
  return bool(s);
}

void NoteResumedImport(RunIo& io, RunState& state, const std::string& area, const std::string& file,
                       const std::string& in_area) {
  if (state.dupes == nullptr) return;
  Result<uint32_t> crc = FileCrc32(in_area);
  if (!crc) {
    ConsoleAndLog(io,
                  kHistoryLabel + file + " - " + IoErrorText(crc.dos_error()) + "; not recorded");
    return;
  }
  (void)RecordImport(io, state, DupeKey{UpperCase(area), UpperCase(file), *crc}, Now(io));
}
