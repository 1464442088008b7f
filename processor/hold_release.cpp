#include "processor/hold_release.h"

#include <vector>

#include "common/file_ops.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kReleasedLabel = "Released        : ";
constexpr const char* kNotReleasedLabel = "Not Released    : ";

// A pattern with wildcards can match other files too. The size test keeps substr in range and
// refuses a bare ".TIC"; "A.TIC" passes.
bool IsTicName(const std::string& name) {
  return name.size() > 4 && dos::EqualNoCase(name.substr(name.size() - 4), ".TIC");
}

// What the lines call the source.
const char* SourceName(ReleaseSource source) {
  return source == ReleaseSource::kHold ? "HOLD" : "the bad-files directory";
}

// One TIC: its file first, so a TIC never reaches the inbound before the
// file it names; a failure leaves both where they are.
bool ReleaseOne(RunIo& io, const RunSetup& setup, const std::string& from, ReleaseSource source,
                const std::string& tic_name) {
  const std::string held_tic = from + tic_name;
  Result<ReceivedTic> read = ReadTic(io, held_tic);
  if (!read) {
    ConsoleAndLog(io, kNotReleasedLabel + tic_name + " - it cannot be read");
    return false;
  }
  const TicInfo& tic = read->info;
  const std::string& inbound = setup.config.InboundPath;
  bool with_file = !tic.File.empty() && FileExists(from + tic.File);
  if (with_file) {
    Status moved = CopyFile(io.console, from + tic.File, inbound + tic.File, Overwrite::kNo,
                            RemoveSource::kYes);
    if (!moved) {
      ConsoleAndLog(io, kNotReleasedLabel + tic_name + " - " + tic.File +
                            (DestinationTaken(moved) ? " is in the inbound already"
                                                     : " cannot be moved to the inbound"));
      return false;
    }
  }
  Status moved =
      CopyFile(io.console, held_tic, inbound + tic_name, Overwrite::kNo, RemoveSource::kYes);
  if (!moved) {
    ConsoleAndLog(io, kNotReleasedLabel + tic_name +
                          (DestinationTaken(moved) ? " - a TIC of that name is in the inbound"
                                                   : " - it cannot be moved to the inbound"));
    return false;
  }
  ConsoleAndLog(
      io, kReleasedLabel + tic_name +
              (with_file ? " with " + tic.File
                         : std::string(" without a file (") + SourceName(source) + " has none)") +
              " to the inbound");
  return true;
}

// A TIC of the inbound whose file is in the bad-files directory (a scan
// that kept the TIC in the inbound left them so): the file goes back to
// it. kNotThere for a TIC that is no such case.
enum class FileBack { kNotThere, kReleased, kFailed };
FileBack ReleaseFileOf(RunIo& io, const RunSetup& setup, const std::string& bad,
                       const std::string& tic_name) {
  const std::string& inbound = setup.config.InboundPath;
  Result<ReceivedTic> read = ReadTic(io, inbound + tic_name);
  if (!read) return FileBack::kNotThere;
  const std::string& file = read->info.File;
  if (file.empty() || IsTicName(file) || dos::HasWildcards(file) || !FileExists(bad + file))
    return FileBack::kNotThere;
  Status moved =
      CopyFile(io.console, bad + file, inbound + file, Overwrite::kNo, RemoveSource::kYes);
  if (!moved) {
    ConsoleAndLog(io, kNotReleasedLabel + file + " - " +
                          (DestinationTaken(moved) ? "it is in the inbound already"
                                                   : "it cannot be moved to the inbound"));
    return FileBack::kFailed;
  }
  ConsoleAndLog(io,
                kReleasedLabel + file + " to the inbound, where its TIC " + tic_name + " waits");
  return FileBack::kReleased;
}

}  // namespace

std::string ReleasePattern(const std::string& word) {
  return dos::EqualNoCase(word, "all") ? "*.TIC" : word;
}

Status ReleaseFrom(RunIo& io, const RunSetup& setup, ReleaseSource source,
                   const std::string& pattern) {
  const bool bad = source == ReleaseSource::kBadFiles;
  const std::string& from = bad ? setup.config.BadFilesPath : setup.hold_dir;
  // No directory would be the current one: the node's data files.
  if (from.empty()) return ExitWith(1, "No bad-files directory is set in TICBBS.DAT");
  // The inbound's TICs as they were before any came back to it.
  std::vector<std::string> waiting;
  if (bad)
    for (const dos::DirEntry& entry : dos::FindFilesOrNone(setup.config.InboundPath + pattern, 0))
      if (IsTicName(entry.name)) waiting.push_back(entry.name);
  int matched = 0, failed = 0;
  for (const dos::DirEntry& entry : dos::FindFilesOrNone(from + pattern, 0)) {
    if (!IsTicName(entry.name)) continue;
    ++matched;
    if (!ReleaseOne(io, setup, from, source, entry.name)) ++failed;
  }
  for (const std::string& tic_name : waiting) {
    FileBack back = ReleaseFileOf(io, setup, from, tic_name);
    if (back == FileBack::kNotThere) continue;
    ++matched;
    if (back == FileBack::kFailed) ++failed;
  }
  if (matched == 0)
    return ExitWith(1, std::string("No TIC in ") + SourceName(source) + " matches " + pattern);
  if (failed > 0)
    return ExitWith(1, std::to_string(failed) + " of " + std::to_string(matched) +
                           " TICs stay in " + SourceName(source));
  return {};
}
