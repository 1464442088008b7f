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
#include "platform/aside_directory.h"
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
// Answers the failure of the creation.
Status EnsureScratchDirectory(const std::string& start, const std::string& base, const char* name) {
  if (dos::ChangeDirectory(base + "\\" + name)) {
    (void)dos::ChangeDirectory(start);
    return {};
  }
  Status made = dos::MakeDirectory(name);
  (void)dos::ChangeDirectory(start);
  return made;
}

Status ConfigNotOpened(RunIo& io, const Status& e) {
  TRY(ReportIoError(io, e, true));
  io.console.Line("Unable to open TICBBS.DAT!");
  return RunEnds(1);
}

Status AreasNotOpened(RunIo& io) {
  io.console.Line("Unable to open TICAREAS.DAT!");
  return RunEnds(1);
}

Status ReadSystemConfig(RunIo& io, RunSetup& setup) {
  dos::DosFile f;
  if (Status e = f.Open(kConfigFileName, dos::OpenMode::kRead); !e) return ConfigNotOpened(io, e);
  std::vector<uint8_t> buf(kSystemConfigSize, 0);
  Result<size_t> read = f.Read(buf.data(), buf.size());
  const size_t got = read ? *read : 0;
  dos::DosError e = read.dos_error();
  if (read && got < buf.size()) e = dos::kDiskReadError;
  setup.config = DecodeSystemConfig(buf.data(), got);
  TRY(ReportIoError(io, e, true));
  return ReportIoError(io, f.Close(), true);
}

Status ReadNodeList(RunIo& io, RunState& state) {
  std::vector<std::vector<uint8_t>> records;
  Status e = ReadAllRecords(kNodeFileName, kNodeRecordSize, &records);
  if (e.dos_error() == dos::kFileNotFound) return {};  // no nodes
  if (!e) {
    // Going on without the nodes would take every TIC without its password
    // check and send TICs without passwords.
    TRY(ReportIoError(io, e, true));
    io.console.Line("Unable to read TICPASS.DAT!");
    return RunEnds(1);
  }
  for (const auto& r : records) AddNode(state, DecodeNodeRecord(r.data(), r.size()));
  return {};
}

Status CountAreas(RunIo& io, RunState& state) {
  dos::DosFile f;
  if (!f.Open(kAreaFileName, dos::OpenMode::kRead)) return AreasNotOpened(io);
  Result<uint64_t> sized = f.Size();
  if (!sized) return AreasNotOpened(io);
  const uint64_t size = *sized;
  (void)f.Close();
  uint64_t count = size / kAreaRecordSize;
  state.area_count = uint16_t(count > 65535 ? 65535 : count);
  if (size % kAreaRecordSize != 0)
    io.console.Line("TICAREAS.DAT ends in a partial record; it is not used");
  return {};
}

// [log] json: the JSON lines go to their own file, with or without the
// classic log; a file that cannot be opened stops the run as the log does.
Status OpenJsonLog(RunIo& io, const RunSetup& setup) {
  const std::string& name = setup.settings.log_json_file;
  io.json_log_enabled = false;
  if (name.empty()) return {};
  if (Status e = io.json_log.OpenExact(name, dos::OpenMode::kAppendOrCreate); !e) {
    io.console.Line("JSON Log Not Opened : " + name + " - " + dos::SystemWording(e.dos_error()));
    return RunEnds(1);
  }
  io.json_log_enabled = true;
  return {};
}

Status OpenLog(RunIo& io, const RunSetup& setup) {
  TRY(OpenJsonLog(io, setup));
  io.log_style = setup.settings.log;
  io.log_enabled = !setup.config.LogFile.empty();
  if (!io.log_enabled) return {};
  Status e = io.log.Open(setup.config.LogFile, dos::OpenMode::kAppend);
  if (e.dos_error() == dos::kFileNotFound) {
    e = io.log.Open(setup.config.LogFile, dos::OpenMode::kCreate);
    if (e) {
      // Reopen for appending so every write goes to the end, also when
      // another run writes the same log.
      (void)io.log.Close();
      e = io.log.Open(setup.config.LogFile, dos::OpenMode::kAppend);
    }
  }
  if (!e) {
    io.console.Line("Invalid Log File or File Access Error");
    io.console.Line("Log File Not Opened : " + setup.config.LogFile + " - " +
                    dos::SystemWording(e.dos_error()));
    return RunEnds(1);
  }
  LogLine(io, "******************************************");
  return {};
}

// The word cut to `width` characters and upper-cased.
std::string CommandWord(const RunSetup& setup, size_t index, size_t width) {
  if (index >= setup.args.size()) return {};
  return UpperCase(CutTo(setup.args[index], width));
}

Status RunAllfixMode(RunContext& ctx) {
  ctx.io.console.Line();
  ctx.io.console.Line("Processing ALLFIX Commands... ");
  LogLine(ctx.io, "Processing ALLFIX Commands at " + ClockTimeText(ctx.io.clock) + " on " +
                      DateText(ctx.io.clock));
  LogRunLines(ctx.io, ctx.setup, false);
  std::string action = CommandWord(ctx.setup, 1, 255);
  if (action == "MGR") return RunRobot(ctx);
  if (action == "ADD") return AddEchoes(ctx);
  if (action == "DELETE") return DeleteEchoes(ctx);
  if (action == "NOTIFY") return NotifyNode(ctx);
  if (action.empty()) return {};
  // A mistyped verb did nothing and said so by succeeding.
  WriteDiagnostic("ferro: unknown ALLFIX command \"" + ctx.setup.args[1] + "\"");
  std::string usage = AllfixUsageText();
  usage.pop_back();
  WriteDiagnostic(usage);
  return RunEnds(kUsageExitCode);
}

// A node without a board: each area that names a TriBBS file area is told
// once, since its files have nowhere to go.
void ReportBoardAreas(RunIo& io, RunState& state) {
  for (const AreaRecord& area : CurrentAreasOrNone(state)) {
    if (area.BbsAreaNumber <= 0) continue;
    ConsoleAndLog(io, "No TriBBS Board : " + area.AreaName + " names TriBBS file area " +
                          std::to_string(area.BbsAreaNumber) + "; its files are not imported");
  }
}

}  // namespace

// Opens TICBBS.DAT and TICAREAS.DAT without reading them (they are read
// under the run lock), so that a run in a directory that is no node ends
// with the classic line and leaves the directory as it was.
Status FindDataFiles(RunIo& io) {
  dos::DosFile config;
  if (Status e = config.Open(kConfigFileName, dos::OpenMode::kRead); !e)
    return ConfigNotOpened(io, e);
  (void)config.Close();
  dos::DosFile areas;
  if (!areas.Open(kAreaFileName, dos::OpenMode::kRead) || !areas.Size()) return AreasNotOpened(io);
  (void)areas.Close();
  return {};
}

Status LoadConfiguration(RunContext& ctx) {
  RunSetup& setup = ctx.SetupToLoad();
  std::string start = dos::CurrentDirectoryDosForm();
  setup.start_directory = start;
  // A root directory already ends with its separator.
  std::string base = (!start.empty() && (start.back() == '\\' || start.back() == '/'))
                         ? start.substr(0, start.size() - 1)
                         : start;
  if (Status e = EnsureScratchDirectory(start, base, "WORK"); !e)
    return RunEnds(dos::Number(e.dos_error()));
  setup.work_dir = base + "\\WORK\\";
  (void)EnsureScratchDirectory(start, base, "HOLD");  // a missing HOLD shows when files move there
  setup.hold_dir = base + "\\HOLD\\";
  setup.journal_dir = base + "\\JOURNAL\\";

  TRY(ReadSystemConfig(ctx.io, setup));
  // TICs for the mailer may be written elsewhere than TICBBS.DAT says.
  if (!setup.settings.tic_directory.empty())
    setup.config.OutboundPath = setup.settings.tic_directory + "/";
  TRY(ReadNodeList(ctx.io, ctx.state));
  TRY(CountAreas(ctx.io, ctx.state));
  TRY(OpenLog(ctx.io, ctx.setup));
  if (setup.settings.without_tribbs)
    ReportBoardAreas(ctx.io, ctx.state);
  else
    InitBbsAccess(ctx.io.bbs, ctx.io.console, CutTo(setup.config.BbsPath, 80));
  return {};
}

namespace {

// Takes the run lock, telling the console when it has to wait. Answers the
// exit code of a run that cannot go on, 0 when the lock is held.
int TakeLock(RunIo& io, dos::LockWait wait, dos::RunLock* lock) {
  Result<dos::RunLock> taken = dos::TakeRunLock("", wait, [&io] {
    io.console.Line("Waiting for another Ferro run in this directory to finish...");
  });
  if (taken) {
    *lock = std::move(taken).value();
    return 0;
  }
  if (taken.error().exit_code == dos::kLockBusyExitCode) {
    io.console.Line("Another Ferro run is going in this directory; not waiting");
    return dos::kLockBusyExitCode;
  }
  io.console.Line("Unable to take the run lock: " + taken.error().text);
  return 1;
}

// What a killed run left half written goes before anything else is done.
// The programs a killed run left running are stopped first: an archiver
// would go on writing while its directory is cleaned.
void CleanUpAfterKilledRun(RunContext& ctx) {
  int stopped = dos::StopRecordedProgramGroups(ctx.setup.start_directory);
  if (stopped > 0)
    LogLine(ctx.io, "Stopped " + std::to_string(stopped) + " program" + (stopped == 1 ? "" : "s") +
                        " left running by an earlier run");
  (void)RemoveRunScratchDirectories(ctx.setup.work_dir);
  dos::RecordProgramGroupsIn(ctx.setup.start_directory);
  int removed = RemoveStrayTemporaries(WrittenDirectories(ctx));
  if (removed > 0)
    LogLine(ctx.io, "Removed " + std::to_string(removed) + " temporary file" +
                        (removed == 1 ? "" : "s") + " left by an earlier run");
  if (ctx.setup.settings.outbound_mode == OutboundMode::kFlowFiles)
    RemoveFlagsOfKilledRuns(ctx.io, ctx.setup);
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
    Result<uint8_t> attributes = dos::GetAttributes(p.path);
    if (attributes && (*attributes & dos::kAttrDirectory)) continue;
    std::string why = attributes.dos_error() == dos::kInvalidDrive ? "its drive is not mapped"
                      : attributes                                 ? "not a directory"
                                                                   : "not found";
    return ExitWith(1,
                    std::string("Directory Not Found : ") + p.setting + " " + p.path + " - " + why);
  }
  return {};
}

// The flow-file outbound is looked at before any TIC is touched: a root
// binkd does not share, or one Ferro cannot write in, would leave every
// downlink waiting.
Status CheckFlowOutbound(const HostSettings& settings) {
  if (settings.outbound_mode != OutboundMode::kFlowFiles) return {};
  if (settings.bso_root.empty())
    return ExitWith(1, "Outbound Root Not Set : [outbound] root names binkd's outbound directory");
  Status e = dos::ExactWritableDirectory(settings.bso_root);
  if (!e)
    return ExitWith(1, "Outbound Root Not Usable : " + settings.bso_root + " - " +
                           (e.dos_error() == dos::kAccessDenied ? "not writable" : "not found"));
  if (!settings.tic_directory.empty() && !dos::ExactWritableDirectory(settings.tic_directory))
    return ExitWith(1, "Directory Not Found : tic_directory " + settings.tic_directory);
  return {};
}

// What the history calls the mode: the word a run was started with.
// The run history opens once the lock is held; one that cannot be used
// is told and the run goes on without it, since nothing depends on it.
void OpenRunHistory(RunContext& ctx, RunHistory& history) {
  if (ctx.setup.settings.history_days <= 0 || ctx.state.history != nullptr) return;
  const int64_t now = CalendarSeconds(ctx.io.clock.Now());
  Status opened = history.Open(ctx.setup.start_directory + "\\" + kRunHistoryFileName, now,
                               ctx.setup.settings.history_days);
  if (opened) opened = history.BeginRun(now, RunModeName(ctx.setup));
  if (!opened) {
    ConsoleAndLog(ctx.io, "Run History     : " + opened.error().text);
    return;
  }
  ctx.state.history = &history;
}

}  // namespace

namespace {

// The logs are only appended to: a close that fails loses nothing more.
void CloseLogs(RunIo& io) {
  if (io.log_enabled) (void)io.log.Close();
  if (io.json_log_enabled) (void)io.json_log.Close();
  io.json_log_enabled = false;
}

// The run after its banner: the lock, the configuration, one mode, the log
// closed, the bulletin. A run that stops early answers RunEnds with its exit
// code, everything it had to say said.
Status RunMode(RunContext& ctx, dos::LockWait wait, dos::RunLock& lock, RunHistory& history) {
  ctx.SetupToLoad().mode_word = CommandWord(ctx.setup, 0, 20);
  // Nothing (lock, WORK, HOLD) is made where there is no node.
  TRY(FindDataFiles(ctx.io));
  if (ctx.setup.mode_word != "SEND") {
    if (int code = TakeLock(ctx.io, wait, &lock)) return RunEnds(code);
  }
  TRY(LoadConfiguration(ctx));
  if (lock.held()) {
    CleanUpAfterKilledRun(ctx);
    OpenRunHistory(ctx, history);
  }

  if (ctx.setup.mode_word == "ALLFIX") {
    TRY(RunAllfixMode(ctx));
  } else if (ctx.setup.mode_word == "SEND") {
    if (Status ready = CheckFlowOutbound(ctx.setup.settings); !ready) {
      ConsoleAndLog(ctx.io, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    int code = 0;
    Status hatched = HatchFile(ctx, [&] {
      if ((code = TakeLock(ctx.io, wait, &lock)) != 0) return false;
      LogRunLines(ctx.io, ctx.setup, false);
      CleanUpAfterKilledRun(ctx);
      OpenRunHistory(ctx, history);
      return true;
    });
    if (!hatched) return hatched;
    if (code != 0) return RunEnds(code);
  } else {
    if (Status ready = CheckTicDirectories(ctx.setup.config); !ready) {
      ConsoleAndLog(ctx.io, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    if (Status ready = CheckFlowOutbound(ctx.setup.settings); !ready) {
      ConsoleAndLog(ctx.io, ready.error().text);
      return RunEnds(ExitCodeOf(ready.error()));
    }
    TRY(CheckArchiverFile(ctx));
    RunScratch scratch(ctx);
    TRY(scratch.Enter());
    if (Status done = ProcessTics(ctx); !done) {
      if (EndsRun(done)) return done;
      ConsoleAndLog(ctx.io, done.error().text,
                    LogLevel::kError);  // its label says which store failed
      return RunEnds(1);
    }
  }

  CloseLogs(ctx.io);
  if (!ctx.setup.config.BulletinFile.empty()) {
    TRY(WriteImportsBulletin(ctx));
  }
  ClearNodes(ctx.state);
  return {};
}

// A console or log line can fail at any line of the run, and every line
// after it would be lost too: the run ends there, at once, with the DOS
// error number, as it has always done, saying why on standard error.
void EndAtOnceWhenOutputIsLost(RunIo& io) {
  const Console& console = io.console;
  auto end = [&console](dos::DosError code) {
    TellWhyStopped(console, dos::Number(code));
    std::_Exit(dos::Number(code));
  };
  io.console.SetFailureHandler(end);
  io.lost_output = end;
}

}  // namespace

int RunFerro(RunContext& ctx, dos::LockWait wait) {
  EndAtOnceWhenOutputIsLost(ctx.io);
  ctx.state.nodes.clear();
  ctx.state.import_tally.clear();
  ctx.SetupToLoad().start_time = TimeText(ctx.io.clock);
  InstallExecNotice(ctx.io);

  ctx.io.console.Line(std::string(kVersionText) + "  " + kCopyrightText);
  dos::RunLock lock;
  RunHistory history;
  Status ran = RunMode(ctx, wait, lock, history);
  dos::RecordProgramGroupsIn("");  // the record is kept only under the lock
  dos::RemoveAsideDirectories();
  const int code = !ran                      ? ExitCodeOf(ran.error())
                   : ctx.state.steps_waiting ? kStepsWaitingExitCode
                                             : 0;
  if (ctx.state.history != nullptr) {
    // The log is closed by now: the console alone tells of a failure.
    if (Status s = history.EndRun(CalendarSeconds(ctx.io.clock.Now()), code); !s)
      ctx.io.console.Line("Run History     : " + s.error().text);
    ctx.state.history = nullptr;
  }
  return code;
}

int RunRelease(RunContext& ctx, dos::LockWait wait, const std::string& pattern,
               ReleaseSource source) {
  EndAtOnceWhenOutputIsLost(ctx.io);
  ctx.SetupToLoad().start_time = TimeText(ctx.io.clock);
  ctx.io.console.Line(std::string(kVersionText) + "  " + kCopyrightText);
  if (Status found = FindDataFiles(ctx.io); !found) return ExitCodeOf(found.error());
  dos::RunLock lock;
  if (int code = TakeLock(ctx.io, wait, &lock)) return code;
  if (Status loaded = LoadConfiguration(ctx); !loaded) return ExitCodeOf(loaded.error());
  CleanUpAfterKilledRun(ctx);
  LogLine(ctx.io, std::string("Releasing from ") +
                      (source == ReleaseSource::kHold ? "HOLD" : "the bad-files directory") +
                      " at " + ClockTimeText(ctx.io.clock) + " on " + DateText(ctx.io.clock));
  Status released = ReleaseFrom(ctx.io, ctx.setup, source, pattern);
  dos::RecordProgramGroupsIn("");
  dos::RemoveAsideDirectories();
  if (!released) ConsoleAndLog(ctx.io, released.error().text);
  // The log is only appended to: a close that fails loses nothing more.
  CloseLogs(ctx.io);
  ClearNodes(ctx.state);
  return released ? 0 : ExitCodeOf(released.error());
}
