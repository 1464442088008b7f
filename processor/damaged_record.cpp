#include "processor/damaged_record.h"

#include <algorithm>

#include "core/io_report.h"
#include "core/journal_record.h"
#include "core/run_context.h"
#include "platform/dos_name.h"

namespace {

// What the record held, as far as it reads: its TIC, file and area.
std::string HeldText(const JournalRecord& r) {
  if (r.tic_name.empty() && r.tic.File.empty() && r.tic.Area.empty()) return "nothing of it reads";
  return "held " + (r.tic_name.empty() ? std::string("an unknown TIC") : r.tic_name) + " - " +
         (r.tic.File.empty() ? std::string("an unknown file") : r.tic.File) + " for " +
         (r.tic.Area.empty() ? std::string("an unknown area") : r.tic.Area);
}

}  // namespace

DamagedRecord SetAsideDamaged(RunIo& io, RunState& state, JournalStore& journal,
                              const std::string& name, const Failure& why,
                              const std::string& text) {
  DamagedRecord out;
  state.steps_waiting = true;
  ConsoleAndLog(io, "Journal Damaged : " + why.text);
  const ReadablePart part = DecodeReadablePart(text);
  Result<std::string> kept = journal.SetAside(name, text, part.finishable ? &part.record : nullptr);
  if (!kept) {
    ConsoleAndLog(io, "Journal Error   : " + kept.error().text);
    ConsoleAndLog(io, "Not Set Aside   : " + journal.directory() + name + " - " +
                          HeldText(part.record) + "; it waits for the next run");
    // Its TIC, if it is still in the inbound, waits with it.
    if (part.finishable && !part.record.tic_deleted) out.tic_left = part.record.tic_name;
    return out;
  }
  out.kept_as = *kept;
  out.to_finish = part.finishable;
  const std::string held = HeldText(part.record);
  ConsoleAndLog(io, "Set Aside As    : " + journal.directory() + *kept + " - " + held +
                        (part.finishable              ? ", what reads of it is finished"
                         : held.rfind("held", 0) == 0 ? ", too little of it reads to finish it"
                                                      : ""));
  return out;
}

void TellSetAsideBefore(RunIo& io, RunState& state, JournalStore& journal,
                        const std::vector<std::string>& told) {
  for (const std::string& name : journal.SetAsideBefore()) {
    state.steps_waiting = true;
    if (std::any_of(told.begin(), told.end(),
                    [&](const std::string& t) { return dos::EqualNoCase(t, name); }))
      continue;
    ConsoleAndLog(io, "Set Aside Before: " + journal.directory() + name +
                          " - a damaged journal record; look at it, then delete it");
  }
}
