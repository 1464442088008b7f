#include "external/archive_stage.h"

#include <cstdint>
#include <vector>

#include "common/file_ops.h"
#include "config/data_file_names.h"
#include "config/list_records.h"
#include "core/area_file.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_at_hand.h"
#include "external/archive_commands.h"
#include "external/scan_report.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/program_runner.h"

namespace {

bool SameDirectory(std::string_view a, std::string_view b) {
  Result<dos::FileIdentity> id_a = dos::GetFileIdentity(a);
  if (!id_a) return false;
  Result<dos::FileIdentity> id_b = dos::GetFileIdentity(b);
  return id_b && *id_a == *id_b;
}

// True when the program would be taken from the inbound or the work
// directory, where every file is one that a remote node chose.
bool FromArrivals(const RunSetup& setup, const std::string& program) {
  std::string resolved = program;
  if (!dos::ResolveProgram(&resolved)) return false;
  std::string dir = dos::DirectoryOf(resolved);
  if (dir.empty()) dir = ".";
  return SameDirectory(dir, setup.config.InboundPath) || SameDirectory(dir, setup.work_dir);
}

dos::ProgramLimits TimeLimit(const RunSetup& setup) {
  dos::ProgramLimits limits;
  limits.seconds = setup.settings.program_seconds;
  return limits;
}

// An unpack may also add only so much to WORK, by the archive's size.
dos::ProgramLimits UnpackLimits(const RunSetup& setup, std::string_view name) {
  dos::ProgramLimits limits = TimeLimit(setup);
  Result<uint64_t> sized = dos::GetFileSize(setup.config.InboundPath + std::string(name));
  const uint64_t size = sized ? *sized : 0;
  limits.most_growth =
      UnpackGrowthBound(setup.settings.unpack_ratio, setup.settings.unpack_megabytes, size);
  if (limits.most_growth > 0) limits.watched_directory = setup.work_dir;
  return limits;
}

dos::ProgramRun Run(const RunSetup& setup, const CommandLine& line, uint8_t swap,
                    const dos::ProgramLimits& limits, dos::ProgramOutput* output = nullptr) {
  if (FromArrivals(setup, line.program)) return dos::ProgramRun::NotStarted(dos::kRunNotFound);
  dos::ProgramRun run = dos::RunProgram(line.program, line.parameters, swap, limits, output);
  // A stopped program may leave anything behind, hidden scratch
  // directories included; what is left of it is of no use. The pipeline
  // cleans WORK again after the TIC.
  if (run.stopped_at_limit()) (void)dos::EmptyDirectory(setup.work_dir);
  return run;
}

std::string Seconds(int64_t n) { return std::to_string(n) + (n == 1 ? " second" : " seconds"); }

// Why a program's run gave no usable answer, in one phrase ("PKUNZIP ended
// with exit code 9", "ARJ was not found").
std::string FailureText(std::string_view program, const dos::ProgramRun& run,
                        const dos::ProgramLimits& limits) {
  const std::string p(program);
  auto number = [](int n) { return std::to_string(n); };
  const uint16_t r = run.code();
  switch (run.ending()) {
    case dos::ProgramRun::Ending::kExited:
      return p + " ended with exit code " + number(run.exit_code());
    case dos::ProgramRun::Ending::kSignalled:
      return p + " was ended by signal " + number(run.signal());
    case dos::ProgramRun::Ending::kStopped:
      if (r == dos::kRunTimeLimit)
        return p + " ran past its time limit of " + Seconds(limits.seconds);
      return p + " unpacked more than " + std::to_string(limits.most_growth) + " bytes into WORK";
    case dos::ProgramRun::Ending::kNotStarted:
      break;
  }
  if (r == dos::kRunNotFound) return p + " was not found";
  if (r >= dos::kRunStartFailed && r < dos::kRunStartFailed + 256)
    return p + " could not be started (DOS error " + number(run.start_error()) + ")";
  if (r >= dos::kRunBadRedirection && r < dos::kRunTimeLimit)
    return "the redirection of " + p + " failed (result " + number(r) + ")";
  return p + " did not run (result " + number(r) + ")";
}

// An unpack's result as a Status: only exit code 0 is done. The failure
// carries the run.
Status UnpackStatus(std::string_view program, const dos::ProgramRun& run,
                    const dos::ProgramLimits& limits) {
  if (run.succeeded()) return {};
  return ProgramFailed(run, FailureText(program, run, limits));
}

Failure NothingRan(std::string_view why) { return Fail(std::string(why)); }

}  // namespace

namespace {

int TypeOfOpened(dos::DosFile& f);

}  // namespace

int DetectArchiveType(std::string_view full_name) {
  dos::DosFile f;
  if (!f.Open(full_name, dos::OpenMode::kRead)) return kArchiveUnreadable;
  return TypeOfOpened(f);
}

int DetectArchiveTypeAt(const std::string& host_path) {
  dos::DosFile f;
  if (!f.OpenExact(host_path, dos::OpenMode::kRead)) return kArchiveUnreadable;
  return TypeOfOpened(f);
}

namespace {

// The type by the first five bytes; the file is closed after.
int TypeOfOpened(dos::DosFile& f) {
  uint8_t b[5] = {};
  Result<size_t> got = f.Read(b, sizeof b);
  (void)f.Close();
  if (!got || *got < sizeof b) return kArchiveUnreadable;
  if (b[0] == 'P' && b[1] == 'K') return kArchiveZip;
  if (b[0] == 96 && b[1] == 234) return kArchiveArj;
  if (b[3] == 'l' && b[4] == 'h') return kArchiveLzh;
  if (b[0] == 'Z' && b[1] == 'O' && b[2] == 'O') return kArchiveZoo;
  if (b[0] == 26 && b[1] == 8) return kArchiveArc;
  if (b[0] == 26 && b[1] == 11) return kArchivePak;
  if (b[0] == 'R' && b[1] == 'A' && b[2] == 'R') return kArchiveRar;
  return kNotAnArchive;
}

}  // namespace

const char* ArchiveConsoleName(int type) {
  switch (type) {
    case kArchiveZip:
      return "PKZIP";
    case kArchiveZoo:
      return "ZOO";
    case kArchiveArc:
      return "ARC";
    case kArchiveLzh:
      return "LZH";
    case kArchivePak:
      return "PAK";
    case kArchiveArj:
      return "ARJ";
    case kArchiveRar:
      return "RAR";
    default:
      return "";
  }
}

Result<ArchiverCommand> LoadArchiverCommand(RunIo& io, int type, ArchiverJob job) {
  dos::DosFile f;
  if (!f.Open(kArchiverFileName, dos::OpenMode::kRead)) {
    io.console.Line("TICCOMP.DAT Does not exist!");
    return RunEnds(1);
  }
  std::vector<uint8_t> buf(kArchiverCommandsSize, 0);
  Result<size_t> read = f.Read(buf.data(), buf.size());
  const size_t got = read ? *read : 0;
  dos::DosError e = read.dos_error();
  if (read && got < buf.size()) e = dos::kDiskReadError;
  TRY(ReportIoError(io, e, true));
  TRY(ReportIoError(io, f.Close(), true));
  ArchiverCommands commands = DecodeArchiverCommands(buf.data(), got);
  return SplitArchiverLine(commands.lines[CommandLineOf(type, job)]);
}

Status CheckArchiverFile(RunContext& ctx) {
  bool needed = ctx.setup.config.ScanFiles;
  for (const AreaRecord& area : CurrentAreasOrNone(ctx.state)) needed = needed || area.Convert;
  if (!needed) return {};
  Result<uint8_t> attributes = dos::GetAttributes(kArchiverFileName);
  if (attributes && !(*attributes & dos::kAttrDirectory)) return {};
  ConsoleAndLog(ctx.io, "TICCOMP.DAT Does not exist!");
  return RunEnds(1);
}

// A name that could not stand as one word of a parameter text (a blank, a
// redirection sign, a separator) is never handed to an archiver: the step
// then does nothing, as if the archiver had failed.

Status UnpackAll(RunIo& io, const RunSetup& setup, TicAtHand& tic, std::string_view name,
                 int type) {
  tic.failed_unpack = std::string(name);
  if (type < kArchiveZip || type > kArchiveRar) return NothingRan("it is no archive");
  if (!SafeFileName(name)) return NothingRan("its name cannot be handed to an archiver");
  Result<ArchiverCommand> loaded = LoadArchiverCommand(io, type, ArchiverJob::kUnpack);
  if (!loaded) return loaded.error();
  const ArchiverCommand& c = *loaded;
  dos::ProgramLimits limits = UnpackLimits(setup, name);
  dos::ProgramRun run = Run(setup, UnpackCommand(c, setup.config.InboundPath, name, setup.work_dir),
                            dos::kSwapAll, limits);
  if (run.succeeded()) tic.failed_unpack.clear();
  return UnpackStatus(c.program, run, limits);
}

Status ExtractDescriptionFile(RunIo& io, const RunSetup& setup, std::string_view name, int type) {
  if (type < kArchiveZip || type > kArchiveRar) return NothingRan("it is no archive");
  if (!SafeFileName(name)) return NothingRan("its name cannot be handed to an archiver");
  Result<ArchiverCommand> loaded = LoadArchiverCommand(io, type, ArchiverJob::kUnpack);
  if (!loaded) return loaded.error();
  const ArchiverCommand& c = *loaded;
  dos::ProgramLimits limits = UnpackLimits(setup, name);
  dos::ProgramRun run =
      Run(setup, DescriptionCommand(c, setup.config.InboundPath, name, setup.work_dir),
          dos::kSwapAll, limits);
  return UnpackStatus(c.program, run, limits);
}

dos::ProgramRun ScanWorkDirectory(const RunSetup& setup, dos::ProgramOutput* output) {
  ArchiverCommand scanner = SplitScannerSetting(setup.config.VirusScanner);
  return Run(setup, ScanCommand(scanner, setup.work_dir), dos::kSwapFile, TimeLimit(setup), output);
}

std::string ScannerFailureText(const RunSetup& setup, const dos::ProgramRun& result,
                               const dos::ProgramOutput& output) {
  ArchiverCommand scanner = SplitScannerSetting(setup.config.VirusScanner);
  std::string program = scanner.program.empty() ? "the virus scanner" : scanner.program;
  std::string text = FailureText(program, result, TimeLimit(setup));
  std::string last = LastOutputLine(output.standard_error);
  if (last.empty()) last = LastOutputLine(output.standard_output);
  return last.empty() ? text : text + ": " + last;
}

ConvertedFile ConvertArchive(RunIo& io, const RunSetup& setup, TicAtHand& tic,
                             std::string_view name) {
  ConvertedFile unchanged{std::string(name), false, {}};
  // An archive that did not unpack whole (damaged, encrypted members) would
  // be repacked from a part of it, or from empty files.
  bool unpack_failed = !tic.failed_unpack.empty() && tic.failed_unpack == unchanged.name;
  tic.failed_unpack.clear();
  if (unpack_failed) return unchanged;
  int target = ConversionType(setup.config.ConvertTo);
  if (target == 0 || !SafeFileName(name) || BaseName(name).empty()) return unchanged;
  const std::string& inbound = setup.config.InboundPath;
  std::string new_name = ConvertedName(target, name);
  bool in_place = dos::EqualNoCase(new_name, unchanged.name);
  // Packing into a file that is already there would merge two arrivals.
  if (!in_place && FileExists(inbound + new_name)) return unchanged;
  Result<ArchiverCommand> loaded = LoadArchiverCommand(io, target, ArchiverJob::kPack);
  if (!loaded) return {unchanged.name, false, loaded.error()};
  const ArchiverCommand& c = *loaded;
  const dos::ProgramLimits limits = TimeLimit(setup);
  dos::ProgramRun run =
      Run(setup, ConvertCommand(target, c, inbound, name, setup.work_dir), dos::kSwapAll, limits);
  if (run.stopped_at_limit()) {
    // Half an archive of the new name is the stopped packer's; an archive
    // packed in place is the arrived file itself and stays for the sysop.
    if (!in_place) (void)dos::DeleteFile(inbound + new_name);
    return {unchanged.name, in_place, ProgramFailed(run, FailureText(c.program, run, limits))};
  }
  if (in_place) return {unchanged.name, run.exited(), {}};
  // The arrived file is deleted once the name changes: only a new archive
  // that is really there may take its place.
  if (!FileExists(inbound + new_name)) return unchanged;
  return {new_name, true, {}};
}

Result<bool> AddZipComment(RunIo& io, const RunSetup& setup, std::string_view name) {
  if (!SafeFileName(name)) return false;
  Result<ArchiverCommand> loaded = LoadArchiverCommand(io, kArchiveZip, ArchiverJob::kPack);
  if (!loaded) return loaded.error();
  const ArchiverCommand& zip = *loaded;
  const dos::ProgramLimits limits = TimeLimit(setup);
  dos::ProgramRun run =
      Run(setup, CommentCommand(zip, setup.config.InboundPath, name), dos::kSwapAll, limits);
  if (run.stopped_at_limit()) return ProgramFailed(run, FailureText(zip.program, run, limits));
  return run.exited();
}
