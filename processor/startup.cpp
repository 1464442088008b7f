#include "processor/startup.h"

#include <vector>

#include "common/bbs_access.h"
#include "common/text.h"
#include "config/record_file.h"
#include "netmail/echo_commands.h"
#include "netmail/hatch.h"
#include "netmail/robot.h"
#include "bbs/imports_bulletin.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "processor/core/area_file.h"
#include "processor/core/date_text.h"
#include "processor/core/exec_notice.h"
#include "processor/core/io_report.h"
#include "processor/core/node_list.h"
#include "processor/core/run_context.h"
#include "processor/core/version.h"
#include "processor/pipeline.h"

namespace {

constexpr const char* kConfigFileName = "TICBBS.DAT";

// Changes into base + "\" + name, or makes `name` in the current directory,
// then goes back to `start` (which keeps its separator: "X:" alone would
// name the current directory of drive X, not its root).
// Answers the DOS error of a failed creation.
int EnsureScratchDirectory(const std::string& start, const std::string& base, const char* name) {
  if (dos::ChangeDirectory(base + "\\" + name) == 0) {
    dos::ChangeDirectory(start);
    return 0;
  }
  int rc = dos::MakeDirectory(name);
  dos::ChangeDirectory(start);
  return rc;
}

void ReadSystemConfig(RunContext& ctx) {
  dos::DosFile f;
  if (int e = f.Open(kConfigFileName, dos::OpenMode::kRead)) {
    ReportIoError(ctx, e, true);
    ctx.console.Line("Unable to open TICBBS.DAT!");
    EndRun(ctx, 1);
  }
  std::vector<uint8_t> buf(kSystemConfigSize, 0);
  size_t got = 0;
  int e = f.Read(buf.data(), buf.size(), &got);
  if (e == 0 && got < buf.size()) e = dos::kDiskReadError;
  ctx.config = DecodeSystemConfig(buf.data(), got);
  ReportIoError(ctx, e, true);
  ReportIoError(ctx, f.Close(), true);
}

void ReadNodeList(RunContext& ctx) {
  std::vector<std::vector<uint8_t>> records;
  int e = ReadAllRecords(kNodeFileName, kNodeRecordSize, &records);
  if (e == dos::kFileNotFound) return;  // no nodes
  if (e != 0) {
    // Going on without the nodes would take every TIC without its password
    // check and send TICs without passwords.
    ReportIoError(ctx, e, true);
    ctx.console.Line("Unable to read TICPASS.DAT!");
    EndRun(ctx, 1);
  }
  for (const auto& r : records) AddNode(ctx, DecodeNodeRecord(r.data(), r.size()));
}

void CountAreas(RunContext& ctx) {
  dos::DosFile f;
  uint64_t size = 0;
  if (f.Open(kAreaFileName, dos::OpenMode::kRead) != 0 || f.Size(&size) != 0) {
    ctx.console.Line("Unable to open TICAREAS.DAT!");
    EndRun(ctx, 1);
  }
  f.Close();
  uint64_t count = size / kAreaRecordSize;
  ctx.area_count = uint16_t(count > 65535 ? 65535 : count);
  if (size % kAreaRecordSize != 0)
    ctx.console.Line("TICAREAS.DAT ends in a partial record; it is not used");
}

void OpenLog(RunContext& ctx) {
  ctx.log_enabled = !ctx.config.LogFile.empty();
  if (!ctx.log_enabled) return;
  int e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kAppend);
  if (e == dos::kFileNotFound) {
    e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kCreate);
    if (e == 0) {
      // Reopen for appending so every write goes to the end, also when
      // another run writes the same log.
      ctx.log.Close();
      e = ctx.log.Open(ctx.config.LogFile, dos::OpenMode::kAppend);
    }
  }
  if (e != 0) {
    ctx.console.Line("Invalid Log File or File Access Error");
    EndRun(ctx, 1);
  }
  LogLine(ctx, "******************************************");
}

// The word cut to `width` characters and upper-cased.
std::string CommandWord(const RunContext& ctx, size_t index, size_t width) {
  if (index >= ctx.args.size()) return {};
  return UpperCase(CutTo(ctx.args[index], width));
}

void RunAllfixMode(RunContext& ctx) {
  ctx.console.Line();
  ctx.console.Line("Processing ALLFIX Commands... ");
  LogLine(ctx, "Processing ALLFIX Commands at " + ClockTimeText(ctx.clock) + " on " +
                   DateText(ctx.clock));
  std::string action = CommandWord(ctx, 1, 255);
  if (action == "MGR") RunRobot(ctx);
  else if (action == "ADD") AddEchoes(ctx);
  else if (action == "DELETE") DeleteEchoes(ctx);
  else if (action == "NOTIFY") NotifyNode(ctx);
}

}  // namespace

void LoadConfiguration(RunContext& ctx) {
  std::string start = dos::CurrentDirectoryDosForm();
  ctx.start_directory = start;
  // A root directory already ends with its separator.
  std::string base = (!start.empty() && (start.back() == '\\' || start.back() == '/'))
                         ? start.substr(0, start.size() - 1)
                         : start;
  if (int e = EnsureScratchDirectory(start, base, "WORK")) EndRun(ctx, e);
  ctx.work_dir = base + "\\WORK\\";
  EnsureScratchDirectory(start, base, "HOLD");  // a missing HOLD shows when files move there
  ctx.hold_dir = base + "\\HOLD\\";

  ReadSystemConfig(ctx);
  ReadNodeList(ctx);
  CountAreas(ctx);
  OpenLog(ctx);
  InitBbsAccess(ctx.bbs, ctx.console, CutTo(ctx.config.BbsPath, 80));
}

int RunFerro(RunContext& ctx) {
  ctx.console.SetFailureHandler([&ctx](int code) { EndRun(ctx, code); });
  ctx.nodes.clear();
  ctx.import_tally.clear();
  ctx.seen_by.Clear();
  ctx.path.Clear();
  ctx.start_time = TimeText(ctx.clock);
  InstallExecNotice(ctx);

  ctx.console.Line(std::string(kVersionText) + "  " + kCopyrightText);
  LoadConfiguration(ctx);

  ctx.mode_word = CommandWord(ctx, 0, 20);
  if (ctx.mode_word == "ALLFIX") RunAllfixMode(ctx);
  else if (ctx.mode_word == "SEND") HatchFile(ctx);
  else ProcessTics(ctx);

  if (ctx.log_enabled) ctx.log.Close();
  if (!ctx.config.BulletinFile.empty()) WriteImportsBulletin(ctx);
  ClearNodes(ctx);
  return 0;
}
