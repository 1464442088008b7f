#include "processor/import_steps.h"

#include <algorithm>
#include <optional>

#include "bbs/listing.h"
#include "common/fido_address.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "core/seen_by.h"
#include "core/tic_at_hand.h"
#include "core/tic_file.h"
#include "netmail/netmail_compose.h"
#include "netmail/netmail_outbox.h"
#include "outbound/flow_batch.h"
#include "outbound/flow_outbound.h"
#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "processor/damaged_record.h"
#include "processor/dupe_check.h"
#include "processor/find_area.h"
#include "processor/hold.h"
#include "processor/replace_verb.h"

namespace {

// The state of one import as it goes: its record, the journal name under
// which the record's marks are kept, and the marks not written yet.
//
// Marks are written in groups, one write each: the listing steps together
// (each looks on a later run whether it was done); for each downlink, the
// name of its TIC before that TIC is written, together with the previous
// downlink's "done" (with flow files, whose downlinks are done only at the
// delivery, every name at once, with the listing steps). A run killed
// before a group's write repeats at most that group's work, and never
// leaves a TIC that nothing attaches.
struct Import {
  JournalRecord record;
  std::string journal_name;
  std::string unwritten_marks;
  // The TIC as the run opened it, when this run read it: deleted by the
  // host path the open found, without another look.
  const dos::EntryFacts* tic_entry = nullptr;
  // The size of the file this run moved, as the first look at it found.
  std::optional<uint64_t> moved_size;
  // Where the rename this run made put the file: the forwarding names it
  // from this without looking it up again.
  std::optional<dos::ResolvedPath> moved_to;
  // Its record took no mark: nothing more is started, so that no step is
  // done that the next run cannot know was done.
  bool stopped = false;
  // Run-history rows of steps whose marks are not written yet: they go in
  // once the marks are, so no row tells of a step a kill undid.
  std::vector<HistoryImport> unwritten_imports;
  std::vector<HistoryForward> unwritten_forwards;
};

// The rows of the steps whose marks are now in the journal (or whose
// record is gone, everything done).
void WriteHistoryRows(RunIo& io, RunState& state, Import& import) {
  if (state.history != nullptr) {
    const int64_t now = CalendarSeconds(io.clock.Now());
    Status s;
    for (const HistoryImport& row : import.unwritten_imports)
      if (s) s = state.history->Imported(row, now);
    for (const HistoryForward& row : import.unwritten_forwards)
      if (s) s = state.history->Forwarded(row, now);
    if (!s) ConsoleAndLog(io, "Run History     : " + s.error().text);
  }
  import.unwritten_imports.clear();
  import.unwritten_forwards.clear();
}

// The import row, for the mark of the move.
void NoteMoved(Import& import) {
  const JournalRecord& r = import.record;
  import.unwritten_imports.push_back({r.tic.Area, r.tic.File, r.file_size, r.tic.From});
}

void TellWaiting(RunIo& io, RunState& state, const Import& import, const std::string& why) {
  ConsoleAndLog(io, "Left for Next Run: " + import.record.tic_name + " - " + why);
  state.steps_waiting = true;
}

void TellJournalError(RunIo& io, RunState& state, const Failure& failure) {
  ConsoleAndLog(io, "Journal Error   : " + failure.text);
  state.steps_waiting = true;
}

// The marks are written before the next step starts. When they cannot be,
// the steps they mark are done again by the next run (the listing steps
// look whether they were done; a downlink gets its attaches once more), and
// nothing more is started: a step whose mark cannot follow would be done
// again by every run.
bool WriteMarks(RunIo& io, RunState& state, JournalStore& journal, Import& import) {
  if (import.stopped) return false;
  if (import.unwritten_marks.empty()) return true;
  Status s = journal.Mark(import.journal_name, import.unwritten_marks);
  import.unwritten_marks.clear();
  if (s) {
    WriteHistoryRows(io, state, import);
    return true;
  }
  TellJournalError(io, state, s.error());
  TellWaiting(io, state, import, "its journal record cannot be written, nothing more is done");
  import.stopped = true;
  return false;
}

void MarkStep(Import& import, ImportStep step) {
  import.record.MarkStep(step);
  import.unwritten_marks += StepMarkLine(step);
}

void DropRecord(RunIo& io, RunState& state, JournalStore& journal, const Import& import) {
  if (Status s = journal.Finish(import.journal_name); !s) TellJournalError(io, state, s.error());
}

// The nodes that have the file already: its SEEN-BY lines, From and Origin.
SeenBySet HaveSeen(const JournalRecord& r) {
  SeenBySet seen(r.seen_by, kSeenByWidth, r.use_aka.zone);
  for (const std::string* text : {&r.tic.From, &r.tic.Origin})
    if (std::optional<FidoAddress> a = ReadAddress(*text)) seen.Add(*a);
  return seen;
}

JournalRecord RecordOf(RunContext& ctx, const TicAtHand& at_hand, const TicInfo& tic,
                       int area_number, const std::string& tic_name, const std::string& directory) {
  JournalRecord r;
  r.tic_name = tic_name;
  r.area_number = area_number;
  r.bbs_area_number = at_hand.area.BbsAreaNumber;
  r.directory = directory;
  // An area that names none of the node's addresses (one the robot made,
  // or imported without one) sends from the main address: a blank From is
  // refused by every peer.
  r.use_aka = at_hand.area.UseAka.zone != 0 ? at_hand.area.UseAka : ctx.setup.config.MainAka;
  r.tic = tic;
  r.seen_by = at_hand.seen_by;
  r.path = at_hand.path;
  r.forward = ctx.setup.config.HubMode;
  r.dupe_key = at_hand.dupe_key;
  if (!r.dupe_key.file.empty()) r.dupe_time = DupeHistoryNow(ctx.io);
  if (r.forward) {
    // Every occupied slot gets the file, the one that sent it in too;
    // when loops are prevented, no node that has it already.
    std::optional<SeenBySet> seen;
    if (ctx.setup.settings.prevent_loops) seen = HaveSeen(r);
    for (const FidoAddress& downlink : at_hand.area.Downlinks) {
      if (downlink.zone == 0) continue;
      if (seen && seen->Contains(downlink)) {
        ConsoleAndLog(ctx.io, "Already Seen By : " + FormatAddress(downlink));
        continue;
      }
      // A downlink that asked for a pause stays linked and is sent nothing.
      if (std::find(ctx.state.paused_nodes.begin(), ctx.state.paused_nodes.end(),
                    FormatAddress(downlink)) != ctx.state.paused_nodes.end()) {
        ConsoleAndLog(ctx.io, "Paused          : " + FormatAddress(downlink) + " - sent nothing");
        continue;
      }
      r.downlinks.push_back({downlink, {}, false});
    }
  }
  if (!at_hand.file_entry.host_path.empty()) {
    r.file_size = at_hand.file_entry.size;
  } else if (Result<uint64_t> size = dos::GetFileSize(ctx.setup.config.InboundPath + tic.File)) {
    r.file_size = *size;
  }
  return r;
}

// The TIC for one downlink, as forwarding has always written it.
// The TIC every downlink gets, but for its To line, which the downlink's
// own address fills.
TicOut TicForEveryDownlink(const JournalRecord& r, bool pass_unknown) {
  TicOut out;
  out.File = r.tic.File;
  out.Desc = r.tic.Desc;
  out.Area = r.tic.Area;
  out.Origin = r.tic.Origin;
  out.From = FormatAddress(r.use_aka);
  out.Magic = r.tic.Magic;
  out.Replaces = r.tic.Replaces;
  out.Crc = r.tic.Crc;
  for (const PassedTicLine& line : r.tic.Passed)
    if (pass_unknown || IsClassicPassedKeyword(line.keyword)) out.PassedLines.push_back(line.line);
  out.Size = r.tic.Size;
  out.WriteSize = r.tic.HasSize;
  return out;
}

// What lies in the outbound under a name an earlier run planned for a
// downlink's TIC: that TIC, nothing (it was not written, and is written
// under the same name now), or another file that took the name since.
enum class PlannedName { kOurs, kFree, kTaken };

PlannedName LookAtPlannedName(const std::string& name, const JournalRecord& r,
                              const FidoAddress& downlink) {
  Result<std::string> read = dos::ReadWholeFile(name);
  if (!read)
    return read.dos_error() == dos::kFileNotFound ? PlannedName::kFree : PlannedName::kTaken;
  const std::string& text = *read;
  const bool ours =
      text.find("\r\nFile " + dos::NameAndExtension(r.tic.File) + "\r\n") != std::string::npos &&
      text.find("\r\nTo " + FormatAddress(downlink) + "\r\n") != std::string::npos;
  return ours ? PlannedName::kOurs : PlannedName::kTaken;
}

// The SEEN-BY and PATH lines every TIC of this file carries, and whether
// the node's own Seenby line is still to be written (it is listed once).
struct EveryTicLines {
  std::vector<std::string> seen_by;
  std::vector<std::string> path;
  bool own_seen_by = true;
};

// Set once before the first downlink: the received lines and, when loops
// are prevented, every downlink that gets the file after them, as other
// processors write them.
EveryTicLines LinesOfEveryTic(const RunSetup& setup, const JournalRecord& r) {
  EveryTicLines lines;
  for (const std::string& s : r.seen_by) lines.seen_by.push_back(CutTo(s, kSeenByWidth));
  for (const std::string& p : r.path) lines.path.push_back(CutTo(p, kPathWidth));
  if (!setup.settings.prevent_loops) return lines;
  SeenBySet seen(r.seen_by, kSeenByWidth, r.use_aka.zone);
  for (const JournalDownlink& d : r.downlinks) {
    if (seen.Contains(d.address)) continue;
    seen.Add(d.address);
    lines.seen_by.push_back(CutTo(FormatAddress(d.address), kSeenByWidth));
  }
  lines.own_seen_by = !seen.Contains(r.use_aka);
  return lines;
}

// The host paths of the file and of the directory its TICs go to, resolved
// once per file, not once per downlink: what the flow-file lines name, and
// where the file attaches find the file and a TIC just written.
struct SendPlaces {
  std::string file;
  std::string tic_directory;  // ends with "/"
};

// What sends a file on to its downlinks: with the flow-file outbound, the
// host paths its lines name; with file attaches, the netmail directory
// they go to, kept for the run, and the host paths when they resolved.
struct Forwarding {
  NetmailOutbox& netmail;
  bool flow_files = false;
  SendPlaces places;
};

// One downlink: its TIC (kept from an earlier attempt when it is still in
// the outbound), the file attach and the TIC attach, or, with the flow-file
// outbound, its two lines gathered for the end of the run.
// `named_now`: its TIC's name was planned by this run, with the marks
// before it, and the TIC is not written yet.
// `every`: the TIC of every downlink, made once per file (TicForEveryDownlink),
// its To line this downlink's when it is written.
Status SendToDownlink(RunContext& ctx, JournalStore& journal, Import& import, size_t k,
                      TicOut& every, const Forwarding& forwarding, bool named_now) {
  const SendPlaces* places = forwarding.flow_files ? &forwarding.places : nullptr;
  JournalDownlink& d = import.record.downlinks[k];
  const std::string& outbound = ctx.setup.config.OutboundPath;
  std::string to = FormatAddress(d.address);
  ConsoleAndLog(ctx.io, "Sending File To : " + to);
  // The run's own names for the address: nothing below drops them.
  const FlowNames* flow = nullptr;
  if (places) {
    Result<const FlowNames*> names = FlowNamesOf(ctx.setup, ctx.state, d.address);
    if (!names) {
      // Bad input, not a passing fault: refused for good.
      ConsoleAndLog(ctx.io, "Not Sent        : " + to + " - " + names.error().text);
      d.done = true;
      import.unwritten_marks += DownlinkDoneMarkLine(k);
      return {};
    }
    flow = *names;
  }
  const bool named_before = !d.tic_name.empty() && !named_now;
  bool written_now = false;
  bool write_tic = named_now || d.tic_name.empty();
  if (named_before) {
    PlannedName planned = LookAtPlannedName(outbound + d.tic_name, import.record, d.address);
    if (planned == PlannedName::kTaken) d.tic_name.clear();
    write_tic = planned != PlannedName::kOurs;
  }
  if (write_tic && d.tic_name.empty()) {
    d.tic_name = NextTicName(ctx.io, ctx.state);
    import.unwritten_marks += TicForMarkLine(k, d.tic_name);
  }
  // The name is on record before the TIC exists, and the downlink before
  // this one is marked done before this one's attaches.
  if (!WriteMarks(ctx.io, ctx.state, journal, import)) return {};
  if (write_tic) {
    every.To = std::move(to);
    Result<std::string> written = WriteTic(ctx, every, d.tic_name);
    if (!written) return written.error();
    written_now = true;
    if (*written != d.tic_name) {  // another file took the name meanwhile
      d.tic_name = *written;
      import.unwritten_marks += TicForMarkLine(k, d.tic_name);
    }
  }
  if (flow) {
    // Done once the lines are in, at the end of the run.
    std::string tic_host;
    tic_host.reserve(places->tic_directory.size() + d.tic_name.size());
    tic_host.append(places->tic_directory).append(d.tic_name);
    FlowBatchOf(ctx.state).Add(*flow, {import.journal_name, k, import.record.tic_name, d.address,
                                       DownlinkFlowLines(places->file, tic_host), named_before,
                                       import.record.tic.Area, import.record.tic.File});
    return {};
  }
  const std::string file = import.record.directory + import.record.tic.File;
  // A TIC written just now lies under the name it was written as; one kept
  // from an earlier attempt is looked up, in whatever spelling it has now.
  const SendPlaces& known = forwarding.places;
  const AttachedFile tic{outbound + d.tic_name, written_now && !known.tic_directory.empty()
                                                    ? known.tic_directory + d.tic_name
                                                    : std::string()};
  if (Status s = SendFileAttach(ctx, forwarding.netmail, d.address, import.record.use_aka,
                                {file, known.file}, WithFlag::kNo);
      !s)
    return s;
  if (Status s = SendFileAttach(ctx, forwarding.netmail, d.address, import.record.use_aka, tic,
                                WithFlag::kYes);
      !s)
    return s;
  d.done = true;
  import.unwritten_marks += DownlinkDoneMarkLine(k);  // written with the next group
  import.unwritten_forwards.push_back({import.record.tic.Area, import.record.tic.File,
                                       FormatAddress(d.address), ctx.setup.config.NetmailPath});
  return {};
}

// A listed file is announced at the end of the run, when the settings
// announce its area.
void GatherAnnouncement(const RunSetup& setup, RunState& state, const Import& import) {
  const JournalRecord& r = import.record;
  if (!setup.settings.announce.On() || setup.settings.announce.EchoOf(r.tic.Area).empty()) return;
  AnnouncedFile f;
  f.area = r.tic.Area;
  f.name = r.tic.File;
  f.size = import.moved_size ? *import.moved_size : r.file_size;
  f.desc = r.tic.Desc;
  for (const PassedTicLine& line : r.tic.Passed)
    if (line.keyword == "LDESC") f.long_desc.push_back(line.line.substr(line.line.find(' ') + 1));
  f.origin = r.tic.Origin;
  f.area_aka = r.use_aka;
  state.announced.push_back(std::move(f));
}

// Everything after the move, each step that is not marked done yet.
// `area` is the record of the file's area, for its listing and index. A
// failure that ends the run leaves the marks not written yet unwritten.
Status FinishSteps(RunContext& ctx, JournalStore& journal, NetmailOutbox& netmail, Import& import,
                   const AreaRecord& area, Repeat repeat, bool* file_found) {
  JournalRecord& r = import.record;
  bool index_waits = false;
  if (!r.dupe_key.file.empty() && !r.dupe_recorded) {
    // A row lost (a full data directory) would let the file in again:
    // the record keeps it for the next run, like any other step.
    if (RecordImport(ctx.io, ctx.state, r.dupe_key, r.dupe_time))
      MarkStep(import, ImportStep::kDupeRecorded);
    else
      TellWaiting(ctx.io, ctx.state, import, "not in the dupe history");
  }
  if (!r.tic_deleted || !r.listed || !r.indexed) {
    DescriptionLines lines;
    ReadFileIdDiz(ctx, &lines);
    if (!r.tic_deleted) {
      // A TIC left in the inbound would bring the file in again: one that
      // cannot be deleted waits in the record, and the next run tries again.
      const dos::DosError e =
          (import.tic_entry
               ? dos::DeleteLookedAt(*import.tic_entry)
               : dos::DeleteFile(ctx.setup.config.InboundPath + r.tic_name))  // its exact name
              .dos_error();
      if (e == dos::kOk || e == dos::kFileNotFound || e == dos::kPathNotFound)
        MarkStep(import, ImportStep::kTicDeleted);
      else
        TellWaiting(ctx.io, ctx.state, import, "TIC not deleted: " + IoFailureText(e));
    }
    if (!r.listed) {
      Status listed = AppendListingEntry(ctx.io, ctx.setup, area, r.tic.File, r.tic.Desc, lines,
                                         repeat, import.moved_size);
      if (EndsRun(listed)) return listed;
      if (listed) {
        MarkStep(import, ImportStep::kListed);
        if (file_found) *file_found = true;
        GatherAnnouncement(ctx.setup, ctx.state, import);
      } else {
        TellWaiting(ctx.io, ctx.state, import, "not listed");  // the line before named the listing
      }
    }
    if (!r.indexed) {
      // Written with the run's other entries for that index; marked then.
      index_waits = AddToAreaIndex(ctx.io, ctx.state, area, r.tic.File, repeat, import.journal_name,
                                   r.tic_name) == IndexStep::kPending;
      if (!index_waits) MarkStep(import, ImportStep::kIndexed);
    }
    EndListingSteps(ctx.io, ctx.state, uint16_t(r.area_number));
  }
  const bool sending = std::find_if(r.downlinks.begin(), r.downlinks.end(),
                                    [](const auto& d) { return !d.done; }) != r.downlinks.end();
  const bool flow_files = sending && ctx.setup.settings.outbound_mode == OutboundMode::kFlowFiles;
  std::vector<bool> named_now(r.downlinks.size(), false);
  if (flow_files) {
    // No downlink is done before the run's delivery, so every TIC's name
    // goes on record at once, with the marks before (a kill leaves each
    // name to be written again); and a magic step with nothing to do too.
    for (size_t k = 0; k < r.downlinks.size(); ++k) {
      JournalDownlink& d = r.downlinks[k];
      if (d.done || !d.tic_name.empty()) continue;
      d.tic_name = NextTicName(ctx.io, ctx.state);
      import.unwritten_marks += TicForMarkLine(k, d.tic_name);
      named_now[k] = true;
    }
    if (!r.magic && ctx.setup.config.MagicFile.empty()) MarkStep(import, ImportStep::kMagic);
  }
  if (!WriteMarks(ctx.io, ctx.state, journal, import)) return {};
  bool all_sent = true;
  TicOut every = TicForEveryDownlink(r, ctx.setup.settings.pass_unknown_tic_lines);
  {
    EveryTicLines lines = LinesOfEveryTic(ctx.setup, r);
    every.Path = std::move(lines.path);
    every.SeenBy = std::move(lines.seen_by);
    every.OwnSeenBy = lines.own_seen_by;
  }
  Forwarding forwarding{netmail, false, {}};
  if (sending) {
    forwarding.flow_files = flow_files;
    SendPlaces& places = forwarding.places;
    // The file this run moved is named from where the move put it.
    const std::string moved_host =
        import.moved_to ? AttachNameOfHostPath(import.moved_to->host(), AttachNames::kHost)
                        : std::string();
    if (forwarding.flow_files) {
      places =
          SendPlaces{!moved_host.empty() ? moved_host
                                         : AttachName(r.directory + r.tic.File, AttachNames::kHost),
                     AttachName(ctx.setup.config.OutboundPath, AttachNames::kHost)};
      if (places.tic_directory.empty() || places.tic_directory.back() != '/')
        places.tic_directory += '/';
    } else {
      // "" where a name does not resolve: each attach looks it up then.
      places =
          SendPlaces{!moved_host.empty() ? moved_host : AttachHostPath(r.directory + r.tic.File),
                     AttachHostPath(ctx.setup.config.OutboundPath)};
      if (!places.tic_directory.empty() && places.tic_directory.back() != '/')
        places.tic_directory += '/';
    }
  }
  for (size_t k = 0; k < r.downlinks.size(); ++k) {
    if (r.downlinks[k].done) continue;
    if (Status s = SendToDownlink(ctx, journal, import, k, every, forwarding, named_now[k]); !s) {
      if (EndsRun(s)) return s;
      TellWaiting(ctx.io, ctx.state, import,
                  "not sent to " + FormatAddress(r.downlinks[k].address) + ": " + s.error().text);
      all_sent = false;
    }
    if (import.stopped) return {};
  }
  if (!r.magic && !ctx.setup.config.MagicFile.empty()) {
    // A magic line is not looked for before it is added: it waits for
    // the marks before it.
    if (!WriteMarks(ctx.io, ctx.state, journal, import)) return {};
    Status appended = AppendMagicLine(ctx.setup, r.tic.Magic, r.directory + r.tic.File);
    ConsoleAndLog(ctx.io, "Updating Magic File Names");
    TellMagicLineLost(ctx.io, ctx.setup, appended);
    if (appended)
      MarkStep(import, ImportStep::kMagic);
    else
      TellWaiting(ctx.io, ctx.state, import, "magic name not recorded");
  } else if (!r.magic) {
    MarkStep(import, ImportStep::kMagic);
  }
  if (all_sent && r.Finished()) {
    // Nothing is left to do: the record goes, its last marks unwritten
    // unless it cannot go.
    if (Status s = journal.Finish(import.journal_name); !s) {
      TellJournalError(ctx.io, ctx.state, s.error());
      (void)WriteMarks(ctx.io, ctx.state, journal, import);
    } else {
      WriteHistoryRows(ctx.io, ctx.state, import);
    }
  } else {
    WriteMarks(ctx.io, ctx.state, journal, import);
    // When the index is all that is left, its write takes the record away.
    JournalRecord once_indexed = r;
    once_indexed.MarkStep(ImportStep::kIndexed);
    if (index_waits && all_sent && once_indexed.Finished())
      ctx.state.index_batch.MarkLastStep(import.journal_name);
  }
  return {};
}

// The TIC follows its file only once the file is in HOLD: a file that
// could not be moved keeps its TIC, and the next run tries both again.
// Answers true when the record stays, its TIC in the inbound.
bool FinishHold(RunContext& ctx, JournalStore& journal, const Import& import) {
  const JournalRecord& r = import.record;
  // Only a file that is surely gone went to HOLD before: one that cannot
  // be looked at may still be here, and keeps its TIC.
  const dos::DosError e = dos::GetAttributes(ctx.setup.config.InboundPath + r.tic.File).dos_error();
  bool moved_before = e == dos::kFileNotFound || e == dos::kPathNotFound;
  if (moved_before || (e == dos::kOk && MoveToHold(ctx, r.tic.File))) {
    // A TIC that cannot follow its file stays in the inbound (its line
    // says why) and in the record: the next run moves it after the file.
    if (FileExists(ctx.setup.config.InboundPath + r.tic_name) && !MoveToHold(ctx, r.tic_name)) {
      TellWaiting(ctx.io, ctx.state, import, "not moved to HOLD after its file");
      return true;
    }
  }
  DropRecord(ctx.io, ctx.state, journal, import);
  return false;
}

// The move of a killed run: done when the file is in its area and no
// longer in the inbound, or in both with the same bytes (a copy to another
// file system that was renamed into place before the arrival went).
bool MovedBefore(const RunSetup& setup, const JournalRecord& r) {
  const std::string in_area = r.directory + r.tic.File;
  const std::string in_inbound = setup.config.InboundPath + r.tic.File;
  if (r.directory.empty()) return false;
  if (Result<uint64_t> size = dos::GetFileSize(in_area); !size || *size != r.file_size)
    return false;
  if (!FileExists(in_inbound)) return true;
  if (!SameContents(in_area, in_inbound)) return false;
  (void)dos::DeleteFile(in_inbound);
  return true;
}

}  // namespace

Result<ImportOutcome> ImportAccepted(RunContext& ctx, JournalStore& journal, NetmailOutbox& netmail,
                                     const TicAtHand& at_hand, TicInfo& tic, int area_number,
                                     const std::string& tic_name, const std::string& directory) {
  const SystemConfig& cfg = ctx.setup.config;
  ImportOutcome outcome;
  Import import;
  import.record = RecordOf(ctx, at_hand, tic, area_number, tic_name, directory);
  // Nothing is done before the record is written: a TIC whose record
  // cannot be written waits in the inbound, whole, for the next run.
  Result<std::string> begun = journal.Begin(import.record);
  if (!begun) {
    TellWaiting(ctx.io, ctx.state, import, begun.error().text);
    // The TIC waits whole: its magic line is the run's that imports it, or
    // every run would write it again.
    outcome.magic_done = true;
    return outcome;
  }
  import.journal_name = *begun;
  if (!at_hand.tic_entry.host_path.empty()) import.tic_entry = &at_hand.tic_entry;

  if (cfg.HonorReplace && !tic.Replaces.empty() && !dos::MatchesEverything(tic.Replaces) &&
      !directory.empty()) {
    if (std::string why = WhyReplacesIgnored(tic.Replaces, at_hand.area.FromAka.zone != 0);
        !why.empty()) {
      ConsoleAndLog(ctx.io, "Replace Ignored : " + tic.Replaces + " - " + why);
    } else {
      ctx.io.console.Line("Honoring Replace Verb : " + tic.Replaces);
      LogLine(ctx.io, "Honoring Replace: " + tic.Replaces);
      HonorReplaces(ctx.io, ctx.setup, directory, tic.Replaces, at_hand.area.BbsAreaNumber);
    }
  }
  ctx.io.console.Line();
  ctx.io.console.Line("Moving File to: " + directory + tic.File);
  LogLine(ctx.io, "Moving File to  : " + directory + tic.File);
  // An area whose BBS file area names no directory has nowhere to put the
  // file: it stays in the inbound directory like any failed move.
  if (directory.empty())
    ConsoleAndLog(ctx.io,
                  "No Directory for BBS File Area : " + std::to_string(at_hand.area.BbsAreaNumber));
  // A file the first look found plain, that may not replace another, is
  // moved by a rename before any check.
  const bool plain =
      at_hand.file_entry.kind == dos::EntryKind::kRegular && !at_hand.file_entry.host_path.empty();
  Status moved =
      directory.empty() ? Status(Fail(dos::kPathNotFound, "no directory"))
      : plain && !at_hand.area.Overwrite
          ? MoveFoundFileNoReplace(ctx.io.console, at_hand.file_entry, cfg.InboundPath + tic.File,
                                   directory + tic.File, &import.moved_to)
          : CopyFile(ctx.io.console, cfg.InboundPath + tic.File, directory + tic.File,
                     at_hand.area.Overwrite ? Overwrite::kYes : Overwrite::kNo, RemoveSource::kYes);
  if (DestinationTaken(moved)) {
    ctx.io.console.Line(kHoldLine);
    LogLine(ctx.io, "File Already Exists in Specified Destination");
    LogLine(ctx.io, kHoldLine);
    // Marked first, so that a run stopped between the two moves has the
    // next one take the TIC after its file.
    MarkStep(import, ImportStep::kHeld);
    if (WriteMarks(ctx.io, ctx.state, journal, import)) (void)FinishHold(ctx, journal, import);
    return outcome;
  }
  if (!moved) {
    DropRecord(ctx.io, ctx.state, journal, import);  // file and TIC are still where they were
    ConsoleAndLog(ctx.io, "Error Moving File");
    // The classic line gives no cause; the file waits for the next run,
    // which writes its magic line once it is in its area.
    ConsoleAndLog(ctx.io, "Not Moved       : " + tic.File + " - " + moved.error().text);
    ctx.state.steps_waiting = true;
    outcome.magic_done = true;
    return outcome;
  }
  if (plain) import.moved_size = at_hand.file_entry.size;
  MarkStep(import, ImportStep::kMoved);
  NoteMoved(import);
  outcome.imported = true;
  outcome.magic_done = true;
  if (Status s =
          FinishSteps(ctx, journal, netmail, import, at_hand.area, Repeat::kFirstTime, nullptr);
      !s)
    return s.error();
  return outcome;
}

Status WriteGatheredIndexes(RunIo& io, RunState& state, JournalStore& journal) {
  if (state.index_batch.Empty()) return {};
  return WritePendingIndexes(io, state, [&](const PendingIndexEntry& entry) {
    if (entry.journal_name.empty()) return;
    // A mark that cannot be written leaves the step to the next run, which
    // finds the name in the index and adds it no more.
    Status s = entry.last_step
                   ? journal.Finish(entry.journal_name)
                   : journal.Mark(entry.journal_name, StepMarkLine(ImportStep::kIndexed));
    if (!s) TellJournalError(io, state, s.error());
  });
}

Status FinishPendingImports(RunContext& ctx, JournalStore& journal, NetmailOutbox& netmail,
                            bool* file_found, std::vector<std::string>* tics_kept) {
  Result<std::vector<std::string>> pending = journal.Pending();
  if (!pending) return pending.error();
  std::vector<std::string> set_aside;
  for (const std::string& name : *pending) {
    // A resumed TIC's console lines go out together when it is done.
    GatheredLines lines(ctx.io.console);
    std::string text;
    Result<JournalRecord> loaded = journal.Load(name, &text);
    if (!loaded && loaded.error().dos_error == dos::kOk) {
      // Its contents do not read: set aside, what reads of it finished.
      DamagedRecord damaged =
          SetAsideDamaged(ctx.io, ctx.state, journal, name, loaded.error(), text);
      if (!damaged.kept_as.empty()) set_aside.push_back(damaged.kept_as);
      if (!damaged.tic_left.empty()) tics_kept->push_back(damaged.tic_left);
      if (!damaged.to_finish) continue;
      loaded = journal.Load(name);
    }
    if (!loaded) return loaded.error();
    Import import;
    import.record = std::move(loaded).value();
    import.journal_name = name;
    const JournalRecord& r = import.record;
    ConsoleAndLog(ctx.io,
                  "Resuming        : " + r.tic_name + " - " + r.tic.File + " for " + r.tic.Area);
    // A record that can take no mark is not started at all: each of its
    // steps would be done again by every run until it can.
    if (Status writable = journal.Writable(name); !writable) {
      TellJournalError(ctx.io, ctx.state, writable.error());
      TellWaiting(ctx.io, ctx.state, import,
                  "its journal record cannot be written, nothing is done");
      if (!r.tic_deleted) tics_kept->push_back(r.tic_name);
      continue;
    }
    // The area as it was when the TIC was accepted, whatever the area file
    // says now.
    AreaRecord area;
    if (FindArea(ctx.state, r.tic.Area, &area) < 0) area = AreaRecord{};
    area.BbsAreaNumber = int16_t(r.bbs_area_number);
    area.UseAka = r.use_aka;
    if (r.held) {
      if (FinishHold(ctx, journal, import)) tics_kept->push_back(r.tic_name);
      continue;
    }
    if (!r.moved) {
      if (!MovedBefore(ctx.setup, r)) {
        // Stopped before the move: the TIC and its file are still in the
        // inbound, and are taken again from there.
        DropRecord(ctx.io, ctx.state, journal, import);
        continue;
      }
      // A record that has the key writes its row with its other steps.
      if (r.dupe_key.file.empty())
        NoteResumedImport(ctx.io, ctx.state, r.tic.Area, r.tic.File, r.directory + r.tic.File);
      MarkStep(import, ImportStep::kMoved);
      NoteMoved(import);
    }
    if (Status s = FinishSteps(ctx, journal, netmail, import, area, Repeat::kMayBeDone, file_found);
        !s)
      return s;
    if (!r.tic_deleted) tics_kept->push_back(r.tic_name);
    ctx.io.console.Line("Cleaning Work Directory");
    if (ctx.state.index_batch.Due()) {
      TRY(WriteGatheredIndexes(ctx.io, ctx.state, journal));
    }
  }
  TellSetAsideBefore(ctx.io, ctx.state, journal, set_aside);
  return {};
}
