#include "processor/inbound_entries.h"

#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "processor/hold.h"

Arrival LookAtArrival(const RunSetup& setup, const std::string& name, dos::EntryFacts* entry) {
  *entry = dos::EntryFacts{};
  if (name.empty()) return Arrival::kAbsent;
  Result<dos::EntryFacts> looked = dos::LookAtEntry(setup.config.InboundPath + name);
  if (looked) *entry = *looked;
  if (!looked) {
    const dos::DosError e = looked.dos_error();
    bool gone = e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kInvalidDrive;
    return gone ? Arrival::kAbsent : Arrival::kUnreadable;
  }
  switch (entry->kind) {
    // A file with another name elsewhere is someone else's file as much as
    // the sender's: moving or copying it would take what is not theirs.
    case dos::EntryKind::kRegular:
      return entry->links > 1 ? Arrival::kHostile : Arrival::kPlainFile;
    // A directory named as the file is not the file: it is held as it is,
    // never waited for as a file that has not come.
    case dos::EntryKind::kDirectory:
    default:
      return Arrival::kHostile;
  }
}

bool HoldUntouched(RunContext& ctx, const std::string& name) {
  ConsoleAndLog(ctx.io, "Not a Plain File : " + name + " - moved to HOLD as it is");
  // A rename moves the entry itself, whatever it points to.
  Status e = dos::MoveByRename(ctx.setup.config.InboundPath + name, ctx.setup.hold_dir + name,
                               dos::Replace::kYes);
  if (!e) {
    ConsoleAndLog(ctx.io, "Cannot Move to HOLD : " + name + " - DOS error " +
                              std::to_string(dos::Number(e.dos_error())));
    return false;
  }
  NoteHeld(ctx.io, ctx.state, name);
  return true;
}
