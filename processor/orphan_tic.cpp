#include "processor/orphan_tic.h"

#include "core/date_text.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "platform/file_system.h"
#include "processor/hold.h"

namespace {

constexpr const char* kWaitingLabel = "Waiting For File: ";
constexpr const char* kOrphanLabel = "Orphan TIC      : ";
constexpr const char* kDeletedLabel = "Orphan Deleted  : ";

constexpr int64_t kSecondsPerHour = 3600;

}  // namespace

OrphanWait WaitOf(int64_t tic_mtime_ns, const DosDateTime& now) {
  OrphanWait wait;
  // Floor division: a time before 1970 still reads as the second it is in.
  int64_t seconds = tic_mtime_ns / 1000000000;
  if (tic_mtime_ns % 1000000000 < 0) --seconds;
  wait.since = LocalDateTime(seconds);
  const int64_t age = CalendarSeconds(now) - CalendarSeconds(wait.since);
  wait.seconds = age < 0 ? 0 : age;
  return wait;
}

std::string OrphanReason(const std::string& file, const OrphanWait& wait, int64_t limit_hours,
                         bool waiting) {
  const std::string hours = std::to_string(wait.seconds / kSecondsPerHour);
  return file + " has not arrived since " + DateText(wait.since) + " " + TimeText(wait.since) +
         " (" + hours + (waiting ? " of " + std::to_string(limit_hours) : "") + " hours)";
}

OrphanFate HandleOrphan(RunContext& ctx, const TicInfo& tic, const std::string& tic_name,
                        int64_t tic_mtime_ns) {
  const int64_t limit = ctx.setup.settings.orphan_hours;
  const OrphanWait wait = WaitOf(tic_mtime_ns, ctx.io.clock.Now());
  if (wait.seconds < limit * kSecondsPerHour) {
    ConsoleAndLog(ctx.io,
                  kWaitingLabel + tic_name + " - " + OrphanReason(tic.File, wait, limit, true));
    return OrphanFate::kWaiting;
  }
  const std::string reason = OrphanReason(tic.File, wait, limit, false);
  if (ctx.setup.config.KillOrphanTics) {
    if (Status deleted = dos::DeleteFile(ctx.setup.config.InboundPath + tic_name); !deleted) {
      const dos::DosError e = deleted.dos_error();
      std::string why = IoErrorText(e);
      ConsoleAndLog(ctx.io,
                    kOrphanLabel + tic_name + " - " + reason + "; it cannot be deleted: " +
                        (why.empty() ? "DOS error " + std::to_string(dos::Number(e)) : why));
      return OrphanFate::kWaiting;
    }
    ConsoleAndLog(ctx.io, kDeletedLabel + tic_name + " - " + reason);
    return OrphanFate::kDeleted;
  }
  ConsoleAndLog(ctx.io, kOrphanLabel + tic_name + " - " + reason);
  ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
  // A TIC that cannot be moved stays, and its line says why.
  return MoveToHold(ctx, tic_name) ? OrphanFate::kHeld : OrphanFate::kWaiting;
}
