#include "processor/startup.h"

#include <cstdlib>
#include <vector>

#include "bbs/imports_bulletin.h"
#include "common/text.h"
#include "common/version.h"
#include "config/data_file_names.h"
#include "config/record_file.h"
#include "core/area_file.h"
#include "core/date_text.h"
#include "core/exec_notice.h"
#include "core/exit_reason.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "external/archive_stage.h"
#include "netmail/echo_commands.h"
#include "netmail/hatch.h"
#include "netmail/robot.h"
#include "outbound/flow_outbound.h"
#include "platform/dos_error.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/program_groups.h"
#include "processor/command_line.h"
#include "processor/hold_release.h"
#include "processor/pipeline.h"
#include "processor/run_lines.h"
#include "processor/run_scratch.h"
#include "processor/stray_temporaries.h"
#include "tribbs/bbs_access.h"

namespace {

// Changes into base + "\" + name, or makes `name` in the current directory,
// then goes back to `start` (which keeps its separator: "X:" alone would
// name the current directory of drive X, not its root).
// Answers the DOS error of a failed creation.
int EnsureScratchDirectory(const std::string& start, const std::string& base, const char* name) {
  if (dos::ChangeDirectory(base + "\\" + name) == 0) {
    (void)dos::ChangeDirectory(start);
    return 0;
  }
  int rc = dos::MakeDirectory(name);
  (void)dos::ChangeDirectory(start);
  return rc;
}

Status ConfigNotOpened(RunContext& ctx, int e) {
  TRY(ReportIoError(ctx, e, true));
  ctx.console.Line("Unable to open TICBBS.DAT!");
  return RunEnds(1);
}

Status AreasNotOpened(RunContext& ctx) {
  ctx.console.Line("Unable to open TICAREAS.DAT!");
  return RunEnds(1);
}

Status ReadSystemConfig(RunContext& ctx) {
  dos::DosFile f;
  if (int e = f.Open(kConfigFileName, dos::OpenMode::kRead)) return ConfigNotOpened(ctx, e);
  std::vector<uint8_t> buf(kSystemConfigSize, 0);
  size_t got = 0;
  int e = f.Read(buf.data(), buf.size(), &got);
  if (e == 0 && got < buf.size()) e = dos::kDiskReadError;
  ctx.config = DecodeSystemConfig(buf.data(), got);
  TRY(ReportIoError(ctx, e, true));
  return ReportIoError(ctx, f.Close(), true);
}

Status ReadNodeList(RunContext& ctx) {
  std::vector<std::vector<uint8_t>> records;
  int e = ReadAllRecords(kNodeFileName, kNodeRecordSize, &records);
  if (e == dos::kFileNotFound) return {};  // no nodes
  if (e != 0) {
    // Going on without the nodes would take every TIC without its password
    // check and send TICs without passwords.
    TRY(ReportIoError(ctx, e, true));
    ctx.console.Line("Unable to read TICPASS.DAT!");
    return RunEnds(1);
  }
  for (const auto& r : records) AddNode(ctx, DecodeNodeRecord(r.data(), r.size()));
  return {};
}

Status CountAreas(RunContext& ctx) {
  dos::DosFile f;
  uint64_t size = 0;
  if (f.Open(kAreaFileName, dos::OpenMode::kRead) != 0 || f.Size(&size) != 0)
    return AreasNotOpened(ctx);
  (void)f.Close();
  uint64_t count = size / kAreaRecordSize;
  ctx.area_count = uint16_t(count > 65535 ? 65535 : count);
  if (size % kAreaRecordSize != 0)
    ctx.console.Line("TICAREAS.DAT ends in a partial record; it is not used");
  return {};
}

// [log] json: the JSON lines go to their own file, with or without the
// classic log; a file that cannot be opened stops the run as the log does.
Status OpenJsonLog(RunContext& ctx) {
  const std::string& name = ctx.settings.log_json_file;
  ctx.json_log_enabled = false;
  if (name.empty()) return {};
  if (int e = ctx.json_log.OpenExact(name, dos::OpenMode::kAppendOrCreate)) {
    ctx.console.Line("JSON Log Not Opened : " + name + " - " + dos::SystemWording(e));
    return RunEnds(1);
  }
  ctx.json_log_enabled = true;
  return {};
}

Status OpenLog(RunContext& ctx) {
  TRY(OpenJsonLog(ctx));
  ctx.log_enabled = !ctx.config.LogFile.empty();
  if (!ctx.log_enabled) return {};
  int e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kAppend);
  if (e == dos::kFileNotFound) {
    e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kCreate);
    if (e == 0) {
      // Reopen for appending so every write goes to the end, also when
      // another run writes the same log.
      (void)ctx.log.Close();
      e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kAppend);
    }
  }
  if (e != 0) {
    ctx.console.Line("Invalid Log File or File Access Error");
    ctx.console.Line("Log File Not Opened : " + ctx.config.LogFile + " - " + dos::SystemWording(e));
    return RunEnds(1);
  }
  LogLine(ctx, "******************************************");
  return {};
}

// The word cut to `width` characters and upper-cased.
std::string CommandWord(const RunSetup& setup, size_t index, size_t width) {
  if (index >= setup.args.size()) return {};
  return UpperCase(CutTo(setup.args[index], width));
}

Status RunAllfixMode(RunContext& ctx) {
  ctx.console.Line();
  ctx.console.Line("Processing ALLFIX Commands... ");
  LogLine(ctx, "Processing ALLFIX Commands at " + ClockTimeText(ctx.clock) + " on " +
                   DateText(ctx.clock));
  LogRunLines(ctx, false);
  std::string action = CommandWord(ctx, 1, 255);
  if (action == "MGR") return RunRobot(ctx);
  if (action == "ADD") return AddEchoes(ctx);
  if (action == "DELETE") return DeleteEchoes(ctx);
  if (action == "NOTIFY") return NotifyNode(ctx);
  if (action.empty()) return {};
  // A mistyped verb did nothing and said so by succeeding.
  WriteDiagnostic("ferro: unknown ALLFIX command \"" + ctx.args[1] + "\"");
  std::string usage = AllfixUsageText();
  usage.pop_back();
  WriteDiagnostic(usage);
  return RunEnds(kUsageExitCode);
}

// A node without a board: each area that names a TriBBS file area is told
// once, since its files have nowhere to go.
void ReportBoardAreas(RunContext& ctx) {
  for (const AreaRecord& area : CurrentAreas(ctx)) {
    if (area.BbsAreaNumber <= 0) continue;
    ConsoleAndLog(ctx, "No TriBBS Board : " + area.AreaName + " names TriBBS file area " +
                           std::to_string(area.BbsAreaNumber) + "; its files are not imported");
  }
}

}  // namespace

// Opens TICBBS.DAT and TICAREAS.DAT without reading them (they are read
// under the run lock), so that a run in a directory that is no node ends
// with the classic line and leaves the directory as it was.
Status FindDataFiles(RunContext& ctx) {
  dos::DosFile config;
  if (int e = config.Open(kConfigFileName, dos::OpenMode::kRead)) return ConfigNotOpened(ctx, e);
  (void)config.Close();
  dos::DosFile areas;
  uint64_t size = 0;
  if (areas.Open(kAreaFileName, dos::OpenMode::kRead) != 0 || areas.Size(&size) != 0)
    return AreasNotOpened(ctx);
  (void)areas.Close();
  return {};
}

Status LoadConfiguration(RunContext& ctx) {
  std::string start = dos::CurrentDirectoryDosForm();
  ctx.start_directory = start;
  // A root directory already ends with its separator.
  std::string base = (!start.empty() && (start.back() == '\\' || start.back() == '/'))
                         ? start.substr(0, start.size() - 1)
                         : start;
  if (int e = EnsureScratchDirectory(start, base, "WORK")) return RunEnds(e);
  ctx.work_dir = base + "\\WORK\\";
  EnsureScratchDirectory(start, base, "HOLD");  // a missing HOLD shows when files move there
  ctx.hold_dir = base + "\\HOLD\\";
  ctx.journal_dir = base + "\\JOURNAL\\";

  TRY(ReadSystemConfig(ctx));
  // TICs for the mailer may be written elsewhere than TICBBS.DAT says.
  if (!ctx.settings.tic_directory.empty())
    ctx.config.OutboundPath = ctx.settings.tic_directory + "/";
  for (Status (*step)(RunContext&) : {ReadNodeList, CountAreas, OpenLog}) TRY(step(ctx));
  if (ctx.settings.without_tribbs)
    ReportBoardAreas(ctx);
  else
    InitBbsAccess(ctx.bbs, ctx.console, CutTo(ctx.config.BbsPath, 80));
  return {};
}

namespace {

// Takes the run lock, telling the console when it has to wait. Answers the
// exit code of a run that cannot go on, 0 when the lock is held.
int TakeLock(RunContext& ctx, dos::LockWait wait, dos::RunLock* lock) {
  Result<dos::RunLock> taken = dos::TakeRunLock("", wait, [&ctx] {
    ctx.console.Line("Waiting for another Ferro run in this directory to finish...");
  });
  if (taken) {
    *lock = std::move(taken).value();
    return 0;
  }
  if (taken.error().exit_code == dos::kLockBusyExitCode) {
    ctx.console.Line("Another Ferro run is going in this directory; not waiting");
    return dos::kLockBusyExitCode;
  }
  ctx.console.Line("Unable to take the run lock: " + taken.error().text);
  return 1;
}

// What a killed run left half written goes before anything else is done.
// The programs a killed run left running are stopped first: an archiver
// would go on writing while its directory is cleaned.
void CleanUpAfterKilledRun(RunContext& ctx) {
  int stopped = dos::StopRecordedProgramGroups(ctx.start_directory);
  if (stopped > 0)
    LogLine(ctx, "Stopped " + std::to_string(stopped) + " program" + (stopped == 1 ? "" : "s") +
                     " left running by an earlier run");
  (void)RemoveRunScratchDirectories(ctx.work_dir);
  dos::RecordProgramGroupsIn(ctx.start_directory);
  int removed = RemoveStrayTemporaries(WrittenDirectories(ctx));
  if (removed > 0)
    LogLine(ctx, "Removed " + std::to_string(removed) + " temporary file" +
                     (removed == 1 ? "" : "s") + " left by an earlier run");
  if (ctx.settings.outbound_mode == OutboundMode::kFlowFiles) RemoveFlagsOfKilledRuns(ctx);
}

// Every directory the TIC run will use is looked at before the first TIC
// is touched, so a missing one (or an unmapped drive) stops the run at
// once instead of leaving files half sent.
Status CheckTicDirectories(const SystemConfig& cfg) {
  struct Place {
    const char* setting;
    const std::string& path;
    bool used;
  } places[] = {
      {"InboundPath", cfg.InboundPath, true},
      {"OutboundPath", cfg.OutboundPath, cfg.HubMode},
      {"NetmailPath", cfg.NetmailPath, cfg.HubMode},
      {"BadFilesPath", cfg.BadFilesPath, cfg.ScanFiles && !cfg.BadFilesPath.empty()},
      {"PassThroughPath", cfg.PassThroughPath, !cfg.PassThroughPath.empty()},
  };
  for (const Place& p : places) {
    if (!p.used || p.path.empty()) continue;  // empty: the current directory
    uint8_t attributes = 0;
    int e = dos::GetAttributes(p.path, &attributes);
    if (e == 0 && (attributes & dos::kAttrDirectory)) continue;
    std::string why = e == dos::kInvalidDrive ? "its drive is not mapped"
                      : e == 0                ? "not a directory"
                                              : "not found";
    return Fail(1, std::string("Directory Not Found : ") + p.setting + " " + p.path + " - " + why);
  }
  return {};
}

// The flow-file outbound is looked at before any TIC is touched: a root
// binkd does not share, or one Ferro cannot write in, would leave every
// downlink waiting.
Status CheckFlowOutbound(const HostSettings& settings) {
  if (settings.outbound_mode != OutboundMode::kFlowFiles) return {};
  if (settings.bso_root.empty())
    return Fail(1, "Outbound Root Not Set : [outbound] root names binkd's outbound directory");
  int e = dos::ExactWritableDirectory(settings.bso_root);
  if (e != 0)
    return Fail(1, "Outbound Root Not Usable : " + settings.bso_root + " - " +
                       (e == dos::kAccessDenied ? "not writable" : "not found"));
  if (!settings.tic_directory.empty() && dos::ExactWritableDirectory(settings.tic_directory) != 0)
    return Fail(1, "Directory Not Found : tic_directory " + settings.tic_directory);
  return {};
}

// What the history calls the mode: the word a run was started with.
// The run history opens once the lock is held; one that cannot be used
// is told and the run goes on without it, since nothing depends on it.
void OpenRunHistory(RunContext& ctx, RunHistory& history) {
  if (ctx.settings.history_days <= 0 || ctx.history != nullptr) return;
  const int64_t now = CalendarSeconds(ctx.clock.Now());
  Status opened = history.Open(ctx.start_directory + "\\" + kRunHistoryFileName, now,
                               ctx.settings.history_days);
  if (opened) opened = history.BeginRun(now, RunModeName(ctx));
  if (!opened) {
    ConsoleAndLog(ctx, "Run History     : " + opened.error().text);
    return;
  }
  ctx.history = &history;
}

}  // namespace

namespace {

// The logs are only appended to: a close that fails loses nothing more.
void CloseLogs(RunContext& ctx) {
  if (ctx.log_enabled) (void)ctx.log.Close();
  if (ctx.json_log_enabled) (void)ctx.json_log.Close();
  ctx.json_log_enabled = false;
}

// The run after its banner: the lock, the configuration, one mode, the log
// closed, the bulletin. A run that stops early answers RunEnds with its exit
// code, everything it had to say said.
Status RunMode(RunContext& ctx, dos::LockWait wait, dos::RunLock& lock, RunHistory& history) {
  ctx.mode_word = CommandWord(ctx, 0, 20);
  // Nothing (lock, WORK, HOLD) is made where there is no node.
  TRY(FindDataFiles(ctx));
  if (ctx.mode_word != "SEND") {
    if (int code = TakeLock(ctx, wait, &lock)) return RunEnds(code);
  }
  TRY(LoadConfiguration(ctx));
  if (lock.held()) {
    CleanUpAfterKilledRun(ctx);
    OpenRunHistory(ctx, history);
  }

  if (ctx.mode_word == "ALLFIX") {
    TRY(RunAllfixMode(ctx));
  } else if (ctx.mode_word == "SEND") {
    if (Status ready = CheckFlowOutbound(ctx.settings); !ready) {
      ConsoleAndLog(ctx, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    int code = 0;
    Status hatched = HatchFile(ctx, [&] {
      if ((code = TakeLock(ctx, wait, &lock)) != 0) return false;
      LogRunLines(ctx, false);
      CleanUpAfterKilledRun(ctx);
      OpenRunHistory(ctx, history);
      return true;
    });
    if (!hatched) return hatched;
    if (code != 0) return RunEnds(code);
  } else {
    if (Status ready = CheckTicDirectories(ctx.config); !ready) {
      ConsoleAndLog(ctx, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    if (Status ready = CheckFlowOutbound(ctx.settings); !ready) {
      ConsoleAndLog(ctx, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    TRY(CheckArchiverFile(ctx));
    RunScratch scratch(ctx);
    TRY(scratch.Enter());
    if (Status done = ProcessTics(ctx); !done) {
      if (EndsRun(done)) return done;
      ConsoleAndLog(ctx, done.error().text, LogLevel::kError);  // its label says which store failed
      return RunEnds(1);
    }
  }

  CloseLogs(ctx);
  if (!ctx.config.BulletinFile.empty()) {
    TRY(WriteImportsBulletin(ctx));
  }
  ClearNodes(ctx);
  return {};
}

// A console or log line can fail at any line of the run, and every line
// after it would be lost too: the run ends there, at once, with the DOS
// error number, as it has always done, saying why on standard error.
void EndAtOnceWhenOutputIsLost(RunContext& ctx) {
  const Console& console = ctx.console;
  auto end = [&console](int code) {
    TellWhyStopped(console, code);
    std::_Exit(code);
  };
  ctx.console.SetFailureHandler(end);
  ctx.lost_output = end;
}

}  // namespace

int RunFerro(RunContext& ctx, dos::LockWait wait) {
  EndAtOnceWhenOutputIsLost(ctx);
  ctx.nodes.clear();
  ctx.import_tally.clear();
  ctx.start_time = TimeText(ctx.clock);
  InstallExecNotice(ctx);

  ctx.console.Line(std::string(kVersionText) + "  " + kCopyrightText);
  dos::RunLock lock;
  RunHistory history;
  Status ran = RunMode(ctx, wait, lock, history);
  dos::RecordProgramGroupsIn("");  // the record is kept only under the lock
  const int code = !ran ? ExitCodeOf(ran.error()) : ctx.steps_waiting ? kStepsWaitingExitCode : 0;
  if (ctx.history != nullptr) {
    // The log is closed by now: the console alone tells of a failure.
    if (Status s = history.EndRun(CalendarSeconds(ctx.clock.Now()), code); !s)
      ctx.console.Line("Run History     : " + s.error().text);
    ctx.history = nullptr;
  }
  return code;
}

int RunRelease(RunContext& ctx, dos::LockWait wait, const std::string& pattern,
               ReleaseSource source) {
  EndAtOnceWhenOutputIsLost(ctx);
  ctx.start_time = TimeText(ctx.clock);
  ctx.console.Line(std::string(kVersionText) + "  " + kCopyrightText);
  if (Status found = FindDataFiles(ctx); !found) return ExitCodeOf(found.error());
  dos::RunLock lock;
  if (int code = TakeLock(ctx, wait, &lock)) return code;
  if (Status loaded = LoadConfiguration(ctx); !loaded) return ExitCodeOf(loaded.error());
  CleanUpAfterKilledRun(ctx);
  LogLine(ctx, std::string("Releasing from ") +
                   (source == ReleaseSource::kHold ? "HOLD" : "the bad-files directory") + " at " +
                   ClockTimeText(ctx.clock) + " on " + DateText(ctx.clock));
  Status released = ReleaseFrom(ctx, source, pattern);
  dos::RecordProgramGroupsIn("");
  if (!released) ConsoleAndLog(ctx, released.error().text);
  // The log is only appended to: a close that fails loses nothing more.
  CloseLogs(ctx);
  ClearNodes(ctx);
  return released ? 0 : ExitCodeOf(released.error());
}
