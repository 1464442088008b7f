#include "processor/pipeline.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bbs/listing.h"
#include "bbs/new_files_message.h"
#include "common/crc32.h"
#include "common/fido_address.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "common/version.h"
#include "core/area_directory.h"
#include "core/area_file.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/robot_store.h"
#include "core/run_context.h"
#include "core/tic_at_hand.h"
#include "core/tic_file.h"
#include "external/archive_stage.h"
#include "external/scan_report.h"
#include "netmail/announcement.h"
#include "netmail/netmail_outbox.h"
#include "outbound/flow_batch.h"
#include "outbound/flow_delivery.h"
#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/name_lookup.h"
#include "platform/program_runner.h"
#include "platform/result.h"
#include "processor/area_autocreate.h"
#include "processor/dupe_check.h"
#include "processor/find_area.h"
#include "processor/hold.h"
#include "processor/import_steps.h"
#include "processor/inbound_entries.h"
#include "processor/orphan_tic.h"
#include "processor/own_files.h"
#include "processor/receipt_check.h"
#include "processor/replace_verb.h"
#include "processor/run_lines.h"
#include "tribbs/bbs_access.h"

namespace {

bool IsArchive(int type) { return type >= kArchiveZip && type <= kArchiveRar; }

// The characters before the first "." (at most 8).
std::string BaseName(std::string_view file) { return CutTo(file.substr(0, file.find('.')), 8); }

bool PasswordsEqual(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// The hub check: only a FromAka with a zone restricts the sender. Appends
// ".0" to a From without a point, as the log line shows it.
bool FromHub(RunIo& io, const AreaRecord& area, TicInfo& tic) {
  const FidoAddress& hub = area.FromAka;
  if (hub.zone == 0) return true;
  std::optional<FidoAddress> from = ReadAddress(tic.From);
  if (tic.From.find('.') == std::string::npos) tic.From += ".0";
  if (from && SameAddress(*from, hub)) return true;
  LogLine(io, "Not From Hub - Listed from : " + tic.From);
  return false;
}

// The password check runs after the hub check. A sender that reads as no
// address, or names a node without a record in TICPASS.DAT, is refused like
// a wrong password, unless the settings accept unknown senders as the
// classic processor did. A record with an empty password passes: the sysop
// chose that, unless the settings require a password of every node.
bool SenderAccepted(RunContext& ctx, const TicInfo& tic, const std::string& tic_name) {
  const bool accept_unknown = ctx.setup.settings.unknown_senders == UnknownSenders::kAccept;
  std::optional<FidoAddress> read = ReadAddress(tic.From);
  if (!read && !accept_unknown) {
    ConsoleAndLog(ctx.io, "Unknown Sender  : " + tic_name + " - its From line names no node: \"" +
                              tic.From + "\"");
    return false;
  }
  FidoAddress from = read ? *read : ParseAddress(tic.From);
  bool known = false;
  for (const NodeRecord& node : ctx.state.nodes) {
    if (!SameAddress(node.Address, from)) continue;
    known = true;
    if (node.Password.empty()) {
      if (!ctx.setup.settings.require_passwords) continue;
      ConsoleAndLog(ctx.io, "No Password     : " + tic_name + " - " + FormatAddress(from) +
                                " has an empty password in TICPASS.DAT");
      return false;
    }
    if (PasswordsEqual(tic.Pw, node.Password)) return true;
    LogLine(ctx.io, "Wrong Password  : " + tic_name + " - its password does not match (from " +
                        FormatAddress(from) + ")");
    return false;
  }
  if (known || accept_unknown) return true;
  ConsoleAndLog(ctx.io, "Unknown Sender  : " + tic_name + " - " + FormatAddress(from) +
                            " has no record in TICPASS.DAT");
  return false;
}

// The base-name search: another file of the same base name, taken
// literally (a "*" or "?" in it matches only itself). Other TICs are never
// taken for the file: moving one would lose it.
std::string FindByBaseName(const RunSetup& setup, const std::string& file) {
  std::string base = BaseName(file);
  if (base.empty()) return {};
  std::string pattern = dos::HasWildcards(base) ? "*.*" : base + ".*";
  for (const dos::DirEntry& e :
       dos::FindFilesOrNone(setup.config.InboundPath + pattern, 0, dos::SearchOrder::kByName)) {
    dos::NameParts parts = dos::SplitName(e.name);
    if (!dos::EqualNoCase(parts.name, base)) continue;
    if (dos::EqualNoCase(parts.extension, ".TIC")) continue;
    return e.name;
  }
  return {};
}

// True when no file of that name is there: the name is not found, or is a
// directory. A name that cannot be looked at (a failing disk) may still
// hold the file, so it does not count.
bool SurelyAbsent(const std::string& name) {
  Result<uint8_t> attributes = dos::GetAttributes(name);
  if (attributes) return (*attributes & dos::kAttrDirectory) != 0;
  const dos::DosError e = attributes.dos_error();
  return e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kInvalidDrive;
}

// A TIC is never the file of a TIC: one that named another TIC of the
// inbound directory would carry it off and leave that TIC's file behind.
bool NamesATic(const std::string& file) {
  return dos::EqualNoCase(dos::SplitName(file).extension, ".TIC");
}

// One look at the TIC's file in the inbound directory, a link not
// followed; a TIC, or a name with wildcards, is never the file.
Arrival LookAtFile(const RunSetup& setup, const std::string& file, dos::EntryFacts* entry) {
  *entry = dos::EntryFacts{};
  if (NamesATic(file) || dos::HasWildcards(dos::NameAndExtension(file))) return Arrival::kAbsent;
  return LookAtArrival(setup, file, entry);
}

// The TIC's file is in the inbound directory (a link counts when what it
// names is a file): no other file is looked for.
bool HasArrived(const SystemConfig& cfg, const std::string& file, Arrival arrival,
                const dos::EntryFacts& entry) {
  if (arrival == Arrival::kPlainFile) return true;
  if (arrival != Arrival::kHostile) return false;
  return entry.kind != dos::EntryKind::kSymbolicLink || FileExists(cfg.InboundPath + file);
}

struct ArchiveOutcome {
  // The file went to the bad-files directory, or with its TIC to HOLD: it
  // is not imported.
  bool set_aside = false;
  bool rewritten = false;  // a packer or the commenter wrote the file
};

// The console and log lines of a file held because of a program.
constexpr const char* kNotScannedLabel = "Not Scanned     : ";
constexpr const char* kStoppedLabel = "Program Stopped : ";
// The log line of each name the scanner found.
constexpr const char* kVirusFoundLabel = "Virus Found     : ";

// The name a file that is no archive gets in WORK: a name that begins with
// a dot would be hidden from the scanner's "*.*".
std::string WorkCopyName(const std::string& file) {
  return !file.empty() && file[0] == '.' ? "_" + file : file;
}

// Puts into WORK what is to be scanned or converted: an archive's whole
// contents, any other file itself. A failure says why in a phrase that
// follows the file's name; a program stopped at a limit keeps its own.
Status FillWorkDirectory(RunIo& io, const RunSetup& setup, TicAtHand& at_hand,
                         const std::string& file, int type) {
  if (IsArchive(type)) {
    io.console.Line(std::string("Found File Type of  : ") + ArchiveConsoleName(type));
    Status unpacked = UnpackAll(io, setup, at_hand, file, type);
    if (unpacked || EndsRun(unpacked) ||
        (unpacked.error().run && unpacked.error().run->stopped_at_limit()))
      return unpacked;
    return Reworded(unpacked.error(), "it could not be unpacked: " + unpacked.error().text);
  }
  Status copied = CopyFile(io.console, setup.config.InboundPath + file,
                           setup.work_dir + WorkCopyName(file), Overwrite::kYes, RemoveSource::kNo);
  if (copied) return {};
  return Fail(copied.error().dos_error, "it could not be copied into WORK");
}

// The arrived file of a TIC on its way through the archive steps.
struct ArrivedFile {
  RunContext& ctx;
  TicAtHand& at_hand;
  TicInfo& tic;
  const std::string arrival;  // tic.File as it arrived
  const std::string& tic_name;

  // File and TIC go to HOLD for the sysop, after the line that says why.
  // The file that arrived goes; one this run packed from it is deleted.
  // The TIC follows only once its file is in HOLD: otherwise both stay for
  // the next run.
  ArchiveOutcome Hold(const std::string& reason_line) {
    ConsoleAndLog(ctx.io, reason_line);
    ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
    if (tic.File != arrival) {
      (void)dos::DeleteFile(ctx.setup.config.InboundPath + tic.File);
      tic.File = arrival;
    }
    if (MoveToHold(ctx, arrival)) (void)MoveToHold(ctx, tic_name);
    ArchiveOutcome outcome;
    outcome.set_aside = true;
    return outcome;
  }
  ArchiveOutcome HoldStopped(const Failure& failure) {
    return Hold(kStoppedLabel + tic.File + " - " + failure.text);
  }
};

bool Stopped(const Status& status) {
  return !status && status.error().run && status.error().run->stopped_at_limit();
}

// An outcome when the file was set aside, none when it goes on; a failure
// when the run ends.
using StepOutcome = Result<std::optional<ArchiveOutcome>>;

// WORK gets the whole file when it is to be scanned or converted, else an
// archive's FILE_ID.DIZ. Answers an outcome when the file was held.
StepOutcome PrepareWork(ArrivedFile& f, int type) {
  const SystemConfig& cfg = f.ctx.setup.config;
  const bool scan = cfg.ScanFiles;
  if (scan || (f.at_hand.area.Convert && !cfg.ConvertTo.empty())) {
    Status filled = FillWorkDirectory(f.ctx.io, f.ctx.setup, f.at_hand, f.tic.File, type);
    if (EndsRun(filled)) return filled.error();
    if (Stopped(filled)) return {f.HoldStopped(filled.error())};
    if (!filled && scan)
      return {f.Hold(kNotScannedLabel + f.tic.File + " - " + filled.error().text)};
  } else if (IsArchive(type)) {
    Status extracted = ExtractDescriptionFile(f.ctx.io, f.ctx.setup, f.tic.File, type);
    if (EndsRun(extracted)) return extracted.error();
    if (Stopped(extracted)) return {f.HoldStopped(extracted.error())};
  }
  return std::optional<ArchiveOutcome>();
}

// The names the scanner reported, after the classic alert lines: one log
// line each, or its last line of output when it names none in clamscan's
// form.
void LogFindings(RunIo& io, const std::string& file, const dos::ProgramOutput& output) {
  std::vector<std::string> findings = ScannerFindings(output.standard_output, WorkCopyName(file));
  if (findings.empty()) {
    std::string last = LastOutputLine(output.standard_output);
    if (!last.empty()) findings.push_back(last);
  }
  for (const std::string& finding : findings)
    LogLine(io, kVirusFoundLabel + file + " - " + finding);
}

// The virus scan of WORK. Answers an outcome when the file was set aside:
// infected (to the bad-files directory, its TIC after it), or held because
// the scanner gave no answer: it did not run, failed (clamscan's exit code
// 2, an empty database), was ended by a signal or stopped at its limit.
std::optional<ArchiveOutcome> ScanStep(ArrivedFile& f) {
  RunContext& ctx = f.ctx;
  ctx.io.console.Line();
  ctx.io.console.Line("Scanning for Viruses..");
  LogLine(ctx.io, "Scanning...");
  dos::ProgramOutput output;
  dos::ProgramRun scan = ScanWorkDirectory(ctx.setup, &output);
  switch (JudgeScan(scan, ctx.setup.settings.virus_exit_codes)) {
    case ScanVerdict::kClean:
      return std::nullopt;
    case ScanVerdict::kInfected: {
      ConsoleAndLog(ctx.io, "<> ALERT! <> ALERT! <>");
      ctx.io.console.Line("Possible Virus Infection - Moving File to Bad File Area");
      LogLine(ctx.io, "Possible Virus Infection - Moving File Bad File Area");
      LogFindings(ctx.io, f.tic.File, output);
      // A file that cannot be moved stays in the inbound; its line says why.
      // The TIC follows only a file that is there, so --release can bring
      // both back.
      const std::string& bad = ctx.setup.config.BadFilesPath;
      if (CopyFile(ctx.io.console, ctx.setup.config.InboundPath + f.tic.File, bad + f.tic.File,
                   Overwrite::kYes, RemoveSource::kYes)) {
        NoteHeld(ctx.io, ctx.state, f.tic.File);
        if (CopyFile(ctx.io.console, ctx.setup.config.InboundPath + f.tic_name, bad + f.tic_name,
                     Overwrite::kYes, RemoveSource::kYes))
          NoteHeld(ctx.io, ctx.state, f.tic_name);
      }
      ArchiveOutcome outcome;
      outcome.set_aside = true;
      return outcome;
    }
    case ScanVerdict::kNotScanned:
    case ScanVerdict::kStopped:
      break;
  }
  // The line shows the run's number, as it always has, for a scanner that
  // did not exit.
  if (!scan.exited())
    ConsoleAndLog(ctx.io, "Error Loading Virus Scanner - " + std::to_string(scan.code()));
  const char* label = scan.stopped_at_limit() ? kStoppedLabel : kNotScannedLabel;
  return f.Hold(label + f.tic.File + " - " + ScannerFailureText(ctx.setup, scan, output));
}

// Conversion and ZIP comment of an area with Convert set. Answers an
// outcome when the file was held; notes in *outcome whether it was
// rewritten.
StepOutcome ConvertStep(ArrivedFile& f, int type, ArchiveOutcome* outcome) {
  RunContext& ctx = f.ctx;
  ConvertedFile converted = ConvertArchive(ctx.io, ctx.setup, f.at_hand, f.tic.File);
  if (EndsRun(converted.stopped)) return converted.stopped.error();
  if (!converted.stopped) return {f.HoldStopped(converted.stopped.error())};
  // The arrived file goes only when the converted one is really there.
  if (!converted.name.empty() && FileExists(ctx.setup.config.InboundPath + converted.name)) {
    f.tic.File = converted.name;
    outcome->rewritten = converted.rewritten;
  }
  if (FileExists("FERRO.CMT") && type == kArchiveZip) {
    ctx.io.console.Line();
    ctx.io.console.Line("Please Wait - Updating ZIP Comment");
    Result<bool> commented = AddZipComment(ctx.io, ctx.setup, f.tic.File);
    if (EndsRun(commented)) return commented.error();
    if (!commented) return {f.HoldStopped(commented.error())};
    if (*commented) outcome->rewritten = true;
  }
  return std::optional<ArchiveOutcome>();
}

// Unpacking, scanning, converting and commenting the arrived file. With
// scanning on, every file is scanned whole, in every area: what cannot be
// scanned (an archive that does not unpack, a scanner that does not run) is
// held for the sysop, never imported. A program stopped at its time limit,
// or an unpack that outgrew its bound, holds the file as well.
Result<ArchiveOutcome> RunArchiveSteps(RunContext& ctx, TicAtHand& at_hand, TicInfo& tic,
                                       const std::string& tic_name) {
  ArrivedFile f{ctx, at_hand, tic, tic.File, tic_name};
  const int type = at_hand.file_entry.host_path.empty()
                       ? DetectArchiveType(ctx.setup.config.InboundPath + tic.File)
                       : DetectArchiveTypeAt(at_hand.file_entry.host_path);
  // Each step below that runs a program or copies into WORK may leave files
  // there; a plain file that is neither scanned nor converted leaves none.
  if (ctx.setup.config.ScanFiles || at_hand.area.Convert || IsArchive(type))
    ctx.state.work_known_empty = false;
  StepOutcome prepared = PrepareWork(f, type);
  if (!prepared) return prepared.error();
  if (*prepared) return **prepared;
  if (ctx.setup.config.ScanFiles)
    if (std::optional<ArchiveOutcome> set_aside = ScanStep(f)) return *set_aside;
  ArchiveOutcome outcome;
  if (at_hand.area.Convert) {
    // A converter or commenter may rename or rewrite the file: what the
    // first look found no longer holds.
    at_hand.file_entry = dos::EntryFacts{};
    StepOutcome converted = ConvertStep(f, type, &outcome);
    if (!converted) return converted.error();
    if (*converted) return **converted;
  }
  if (tic.File != f.arrival) (void)dos::DeleteFile(ctx.setup.config.InboundPath + f.arrival);
  return outcome;
}

// The TIC goes on describing the file as it is sent: a file that a stage
// wrote gets its own CRC (downlinks check it), a received Size line the
// file's size (every TIC gets one when the settings say so), and the long
// names of a file that was renamed are dropped.
void DescribeFileAsSent(const RunSetup& setup, const std::string& arrival, bool rewritten,
                        const dos::EntryFacts& entry, TicInfo& tic) {
  const std::string name = setup.config.InboundPath + tic.File;
  if (rewritten) {
    // A file that cannot be read says 00000000, the CRC of no bytes.
    Result<uint32_t> crc = FileCrc32(name);
    tic.Crc = Crc32Text(crc ? *crc : 0);
  }
  if (tic.HasSize || setup.settings.write_size) {
    Result<uint64_t> size =
        !entry.host_path.empty() ? Result<uint64_t>(entry.size) : dos::GetFileSize(name);
    if (size) {
      tic.Size = std::to_string(*size);
      tic.HasSize = true;
    }
  }
  if (tic.File != arrival)
    std::erase_if(tic.Passed, [](const PassedTicLine& p) {
      return p.keyword == "LFILE" || p.keyword == "FULLNAME";
    });
}

// A file or area name longer than the node can keep: TIC and file go to
// HOLD, with the whole name on the console and in the log.
void HoldLongName(RunContext& ctx, std::string_view what, const std::string& name,
                  const TicInfo& tic, const std::string& tic_name) {
  ConsoleAndLog(ctx.io, std::string(what) + " Name Too Long : " + name);
  ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
  if (NamesATic(tic.File) || SurelyAbsent(ctx.setup.config.InboundPath + tic.File) ||
      MoveToHold(ctx, tic.File))
    (void)MoveToHold(ctx, tic_name);
}

// A TIC whose File or Replaces line reaches outside the area (a directory
// or a drive in it): TIC and file go to HOLD, never into an area.
void HoldPathInTic(RunContext& ctx, const TicInfo& tic, const std::string& tic_name) {
  const char* line = tic.FileHadPath ? "File" : "Replaces";
  ConsoleAndLog(ctx.io, "Path Refused    : " + tic_name + " - its " + line +
                            " line names a directory or drive");
  ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
  if (NamesATic(tic.File) || SurelyAbsent(ctx.setup.config.InboundPath + tic.File) ||
      MoveToHold(ctx, tic.File))
    (void)MoveToHold(ctx, tic_name);
}

// A name longer than a listing keeps: held, unless the settings take it
// whole into a pass-through area, which has no TriBBS listing to fit.
bool KeepsLongName(const RunSetup& setup, const AreaRecord& area) {
  return setup.settings.long_names_in_pass_through && area.BbsAreaNumber <= 0;
}

// File and TIC to HOLD, the TIC only once its file is there: otherwise
// both stay for the next run.
void HoldWithTic(RunContext& ctx, const std::string& file, const std::string& tic_name) {
  ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
  if (MoveToHold(ctx, file)) (void)MoveToHold(ctx, tic_name);
}

enum class Admission { kTaken, kSetAside, kWaiting };

// What the settings check before any stage: the file against its TIC's
// Size and Crc, then against the dupe history. A file that is not taken
// has been held, deleted or left.
Admission AdmitArrival(RunContext& ctx, TicAtHand& at_hand, const TicInfo& tic,
                       const std::string& tic_name) {
  ReceiptVerdict receipt;
  if (ctx.setup.settings.receipt_check) {
    receipt = CheckReceipt(ctx.io, ctx.setup, tic);
    switch (receipt.receipt) {
      case Receipt::kMatches:
        break;
      case Receipt::kMismatch:
        HoldWithTic(ctx, tic.File, tic_name);
        return Admission::kSetAside;
      case Receipt::kStillArriving:
      case Receipt::kUnreadable:
        return Admission::kWaiting;
    }
  }
  if (ctx.state.dupes == nullptr) return Admission::kTaken;
  switch (CheckDupe(ctx, at_hand, tic, tic_name, receipt.crc)) {
    case DupeVerdict::kNew:
      return Admission::kTaken;
    case DupeVerdict::kDuplicate:
      return Admission::kSetAside;
    case DupeVerdict::kWaiting:
      break;
  }
  return Admission::kWaiting;
}

// One TIC the run cannot read never stops the others: it is named, with
// the DOS error text, and passed over.
void ReportUnreadableTic(RunIo& io, const std::string& tic_name, dos::DosError error) {
  std::string why = IoErrorText(error);
  if (why.empty()) why = "DOS error " + std::to_string(dos::Number(error));
  ConsoleAndLog(io, "Unreadable TIC  : " + tic_name + " - " + why);
}

// With [robot] commands or forward_requests: the pauses forwarding
// respects, and the store whose pending requests a first file answers. A
// store that cannot be opened is told; the run goes on without it.
void OpenRobotStoreForTics(RunContext& ctx, RobotStore* store) {
  ctx.state.paused_nodes.clear();
  if (!ctx.setup.settings.robot_commands && !ctx.setup.settings.forward_requests) return;
  if (Status opened = store->Open(ctx.setup.start_directory + "\\" + kDupeHistoryFileName);
      !opened) {
    ConsoleAndLog(ctx.io, "Robot Store     : " + opened.error().text);
    return;
  }
  ctx.state.robot_store = store;
  if (!ctx.setup.settings.robot_commands) return;
  Result<std::vector<std::string>> paused = store->PausedNodes();
  if (paused)
    ctx.state.paused_nodes = std::move(paused).value();
  else
    ConsoleAndLog(ctx.io, "Robot Store     : " + paused.error().text);
}

// The first file of an area asked of an uplink answers the request.
void AnswerPendingRequest(RunContext& ctx, const AreaRecord& area) {
  if (ctx.state.robot_store == nullptr || !ctx.setup.settings.forward_requests) return;
  if (Status s = ctx.state.robot_store->ClearPending(UpperCase(area.AreaName)); !s)
    LogLine(ctx.io, "Robot Store     : " + s.error().text);
}

// One TIC, from its reading to the cleaned work directory. Fails only when
// the run ends.
Status ProcessTic(RunContext& ctx, JournalStore& journal, NetmailOutbox& netmail,
                  const std::string& tic_name, bool* file_found) {
  const SystemConfig& cfg = ctx.setup.config;
  // The open tells whether one handled before took it away (to HOLD, as
  // its file), and whether it is a plain file at all.
  TicAtHand at_hand;
  // The JSON log's lines from here to the TIC's end are about it.
  struct AboutTic {
    RunIo& io;
    ~AboutTic() { io.log_fields = {}; }
  } about{ctx.io};
  ctx.io.log_fields.tic = tic_name;
  Result<ReceivedTic> read = ReadTic(ctx.io, cfg.InboundPath + tic_name, &at_hand.tic_entry);
  if (!read) {
    if (EndsRun(read)) return read.error();
    const dos::DosError e = read.error().dos_error;
    const dos::EntryFacts& entry = at_hand.tic_entry;
    if (e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kInvalidDrive ||
        entry.kind == dos::EntryKind::kDirectory)
      return {};
    const bool not_plain = !entry.host_path.empty() && entry.kind != dos::EntryKind::kRegular;
    if (not_plain)
      HoldUntouched(ctx, tic_name);
    else
      ReportUnreadableTic(ctx.io, tic_name, e);
    return {};
  }
  TicInfo tic = std::move(read->info);
  ctx.io.log_fields = {tic_name, tic.Area, tic.File, tic.From};
  at_hand.seen_by = std::move(read->seen_by);
  at_hand.path = std::move(read->path);
  ctx.io.console.Line("Found : " + tic_name);
  LogLine(ctx.io, "Found           : " + tic_name);

  // A cut name would be another area's, or a wildcard's that forwards it cut.
  if (tic.Area.size() > kTicAreaNameWidth) {
    HoldLongName(ctx, "Area", tic.Area, tic, tic_name);
    return {};
  }
  int n = FindArea(ctx.state, tic.Area, &at_hand.area);
  if (n < 0 && MayCreateArea(ctx.setup, tic)) {
    // Only a sender that passes its password check makes an area.
    if (!SenderAccepted(ctx, tic, tic_name)) return {};
    n = CreateAreaOfTic(ctx, tic, &at_hand.area);
  }
  if (n < 0) {
    ConsoleAndLog(ctx.io, "Area Not Found : " + tic.Area);
    ConsoleAndLog(ctx.io, kHoldLine, LogLevel::kWarning);
    if (NamesATic(tic.File) || SurelyAbsent(cfg.InboundPath + tic.File) ||
        MoveToHold(ctx, tic.File))
      (void)MoveToHold(ctx, tic_name);
    return {};
  }
  if (!FromHub(ctx.io, at_hand.area, tic) || !SenderAccepted(ctx, tic, tic_name)) return {};
  AnswerPendingRequest(ctx, at_hand.area);
  if (tic.File.size() > kTicFileNameWidth && !KeepsLongName(ctx.setup, at_hand.area)) {
    HoldLongName(ctx, "File", tic.File, tic, tic_name);
    return {};
  }
  if (tic.FileHadPath || tic.ReplacesHadPath) {
    HoldPathInTic(ctx, tic, tic_name);
    return {};
  }

  Arrival arrival = LookAtFile(ctx.setup, tic.File, &at_hand.file_entry);
  std::optional<OrphanFate> orphan;
  if (!HasArrived(cfg, tic.File, arrival, at_hand.file_entry)) {
    std::string found = NamesATic(tic.File) ? std::string() : FindByBaseName(ctx.setup, tic.File);
    if (!found.empty()) {
      tic.File = found;
      arrival = LookAtFile(ctx.setup, tic.File, &at_hand.file_entry);
    } else if (arrival == Arrival::kAbsent) {
      // Only a file surely not there makes an orphan: one that cannot be
      // looked at may still be there.
      orphan = HandleOrphan(ctx, tic, tic_name, at_hand.tic_entry.mtime_ns);
    }
  }
  // A link or FIFO named as the file is never opened: it goes to HOLD as
  // it is, and its TIC after it.
  if (arrival == Arrival::kHostile) {
    if (at_hand.file_entry.kind == dos::EntryKind::kRegular)
      ConsoleAndLog(ctx.io, "Hard Link       : " + tic.File + " has " +
                                std::to_string(at_hand.file_entry.links) + " names");
    if (HoldUntouched(ctx, tic.File)) (void)MoveToHold(ctx, tic_name);
    return {};
  }

  std::string directory = AreaDirectory(ctx.io, ctx.setup, at_hand.area);
  // An orphan that waits, or went to HOLD, writes no magic line: a waiting
  // one would write the same line on every run.
  bool set_aside = orphan && *orphan != OrphanFate::kDeleted;
  bool magic_done = false;
  if (arrival == Arrival::kPlainFile) {
    ConsoleAndLog(ctx.io, "Processing Area : " + tic.Area);
    ConsoleAndLog(ctx.io, "File Name       : " + tic.File);
    ctx.io.console.Line();
    // A file named as the area's listing or index would be taken for it
    // (and sent on as it) once in the area.
    // (An area without a directory takes no file, and its board may not be there.)
    if (std::string own = directory.empty() ? std::string()
                                            : OwnFileNamed(ctx.io, ctx.setup,
                                                           at_hand.area.BbsAreaNumber, tic.File);
        !own.empty()) {
      ConsoleAndLog(ctx.io, "Name Refused    : " + tic.File + " is the name of " + own);
      HoldWithTic(ctx, tic.File, tic_name);
      *file_found = true;
      return {};
    }
    Admission admission = AdmitArrival(ctx, at_hand, tic, tic_name);
    if (admission == Admission::kWaiting) return {};
    *file_found = true;
    if (admission == Admission::kSetAside) return {};
    const std::string arrived_as = tic.File;
    Result<ArchiveOutcome> outcome = RunArchiveSteps(ctx, at_hand, tic, tic_name);
    if (!outcome) return outcome.error();
    if (!outcome->set_aside) {
      DescribeFileAsSent(ctx.setup, arrived_as, outcome->rewritten, at_hand.file_entry, tic);
      // Only a file this run imported goes on, so a failed move or a name
      // already taken never sends an older file, or one not there.
      Result<ImportOutcome> imported =
          ImportAccepted(ctx, journal, netmail, at_hand, tic, n, tic_name, directory);
      if (!imported) return imported.error();
      magic_done = imported->magic_done;
    } else {
      set_aside = true;
    }
  }

  if (!set_aside && !magic_done && !cfg.MagicFile.empty()) {
    Status appended = AppendMagicLine(ctx.setup, tic.Magic, directory + tic.File);
    ConsoleAndLog(ctx.io, "Updating Magic File Names");
    TellMagicLineLost(ctx.io, ctx.setup, appended);
  }
  ctx.io.console.Line("Cleaning Work Directory");
  if (!ctx.state.work_known_empty)
    ctx.state.work_known_empty = DeleteFiles(ctx.setup.work_dir + "*.*");
  return {};
}

Failure JournalFailure(const Failure& failure) {
  return Reworded(failure, "Journal Error   : " + failure.text);
}

}  // namespace

Status ProcessTics(RunContext& ctx) {
  const SystemConfig& cfg = ctx.setup.config;
  ctx.io.console.Line();
  ctx.io.console.Line("Processing TIC Files...");
  LogLine(ctx.io, "Processing TIC Files at " + ClockTimeText(ctx.io.clock) + " on " +
                      DateText(ctx.io.clock));
  LogRunLines(ctx.io, ctx.setup, true);
  ctx.io.console.Line();

  // The dupe history is looked at before any TIC is touched, the resumed
  // ones too: a history that cannot be used stops the run.
  DupeHistory dupes;
  struct Detach {
    RunContext& ctx;
    ~Detach() {
      ctx.state.dupes = nullptr;
      ctx.state.robot_store = nullptr;
    }
  } detach{ctx};
  if (ctx.setup.settings.dupe_check) {
    if (Status opened = OpenDupeHistory(ctx.io, ctx.setup, &dupes); !opened)
      return Fail("Dupe History    : " + opened.error().text);
    ctx.state.dupes = &dupes;
  }
  RobotStore robot_store;
  OpenRobotStoreForTics(ctx, &robot_store);

  // The directories' change events are read once per TIC, not at every
  // lookup in them.
  dos::ReadOutsideChangesPerStep(true);
  // What a killed run left half done is finished before any new TIC.
  JournalStore journal(ctx.setup.journal_dir,
                       ctx.setup.settings.journal_sync ? JournalSync::kYes : JournalSync::kNo);
  bool file_found = false;
  if (Status opened = journal.Open(); !opened) return JournalFailure(opened.error());
  // The file attaches of every TIC of the run go to one netmail directory,
  // opened at the first of them.
  NetmailOutbox netmail(cfg.NetmailPath);
  // The TICs whose records wait in the journal, still in the inbound.
  std::vector<std::string> tics_kept;
  if (Status finished = FinishPendingImports(ctx, journal, netmail, &file_found, &tics_kept);
      !finished) {
    // What was finished before is indexed all the same.
    (void)WriteGatheredIndexes(ctx.io, ctx.state, journal);
    return EndsRun(finished) ? finished.error() : JournalFailure(finished.error());
  }
  ctx.state.work_known_empty = DeleteFiles(ctx.setup.work_dir + "*.*");

  // The whole list first: handling a TIC moves and deletes files of the
  // same directory.
  // One search finds the TICs and the directories of that form: each
  // entry of a hub's inbound is looked at once.
  std::vector<std::string> tics;
  std::vector<std::string> directories;
  for (dos::DirEntry& e : dos::FindFilesOrNone(cfg.InboundPath + "*.TIC", dos::kAttrDirectory,
                                               dos::SearchOrder::kOldestFirst)) {
    if (e.attributes & dos::kAttrDirectory) {
      directories.push_back(std::move(e.name));
      continue;
    }
    // One whose record waits is that record's to finish, not a new one.
    if (std::none_of(tics_kept.begin(), tics_kept.end(),
                     [&](const std::string& kept) { return dos::EqualNoCase(kept, e.name); }))
      tics.push_back(std::move(e.name));
  }
  // A directory of that form is no TIC; the sysop hears of it, by name order.
  std::sort(directories.begin(), directories.end());
  for (const std::string& name : directories)
    ConsoleAndLog(ctx.io, "Not a TIC File  : " + name + " is a directory - passed over");

  for (const std::string& name : tics) {
    // A TIC's console lines go out together when it is done.
    GatheredLines lines(ctx.io.console);
    // Another program's files are seen by the next TIC, the area file too.
    dos::ExpectOutsideChanges();
    NewStepForAreas(ctx.state);
    if (Status s = ProcessTic(ctx, journal, netmail, name, &file_found); !s) {
      (void)WriteGatheredIndexes(ctx.io, ctx.state, journal);  // what was imported before it
      return s;
    }
    if (ctx.state.index_batch.Due()) {
      TRY(WriteGatheredIndexes(ctx.io, ctx.state, journal));
    }
    if (FlowBatchOf(ctx.state).Full()) DeliverFlowLines(ctx, journal, FlowDelivery::kBatchFull);
  }

  TRY(WriteGatheredIndexes(ctx.io, ctx.state, journal));
  DeliverFlowLines(ctx, journal);
  PostAnnouncements(ctx);

  if (cfg.ReportConference != 0 && file_found) {
    AddNewFilesLine(ctx.io.bbs, " ");
    AddNewFilesLine(ctx.io.bbs, " ");
    AddNewFilesLine(ctx.io.bbs, kVersionText);
    AddNewFilesLine(ctx.io.bbs, kCopyrightText);
    PostNewFilesMessage(ctx.io, ctx.setup);
  }
  LogLine(ctx.io, "Finished at " + ClockTimeText(ctx.io.clock) + " on " + DateText(ctx.io.clock));
  return {};
}
