/*
 * Lists the entries of HOLD that match a pattern, keeps the TICs and releases them one at a time.
 * Each release reads the TIC for the name of its file, moves that file, then the TIC itself.
 * ReleaseOne reports each outcome itself; the loop only counts failures for its final status.
 */
#include "processor/hold_release.h"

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

// One TIC: its file first, so a TIC never reaches the inbound before the
// file it names; a failure leaves both in HOLD.
bool ReleaseOne(RunContext& ctx, const std::string& tic_name) {
  // These lists live in ctx and outlast one TIC, so they are emptied before each read.
  ctx.seen_by.Clear();
  ctx.path.Clear();
  TicInfo tic;
  const std::string held_tic = ctx.hold_dir + tic_name;
  if (Status read = ReadTic(ctx, held_tic, &tic); !read) {
    ConsoleAndLog(ctx, kNotReleasedLabel + tic_name + " - it cannot be read");
    return false;
  }
  const std::string& inbound = ctx.config.InboundPath;
  // A TIC whose file is not in HOLD still goes, alone: an earlier release may have moved the file
  // and then failed on the TIC.
  bool with_file = !tic.File.empty() && FileExists(ctx.hold_dir + tic.File);
  if (with_file) {
    Status moved = CopyFile(ctx.console, ctx.hold_dir + tic.File, inbound + tic.File,
                            Overwrite::kNo, RemoveSource::kYes);
    if (!moved) {
      ConsoleAndLog(ctx, kNotReleasedLabel + tic_name + " - " + tic.File +
                             (DestinationTaken(moved) ? " is in the inbound already"
                                                              : " cannot be moved to the inbound"));
      return false;
    }
  }
  Status moved = CopyFile(ctx.console, held_tic, inbound + tic_name, Overwrite::kNo,
                          RemoveSource::kYes);
  if (!moved) {
    ConsoleAndLog(ctx, kNotReleasedLabel + tic_name +
                           (DestinationTaken(moved) ? " - a TIC of that name is in the inbound"
                                                            : " - it cannot be moved to the inbound"));
    return false;
  }
  ConsoleAndLog(ctx, kReleasedLabel + tic_name +
                         (with_file ? " with " + tic.File : " without a file (HOLD has none)") +
                         " to the inbound");
  return true;
}

}  // namespace

std::string ReleasePattern(const std::string& word) {
  return dos::EqualNoCase(word, "all") ? "*.TIC" : word;
}

Status ReleaseFromHold(RunContext& ctx, const std::string& pattern) {
  int matched = 0, failed = 0;
  for (const dos::DirEntry& entry : dos::FindFiles(ctx.hold_dir + pattern, 0)) {
    if (!IsTicName(entry.name)) continue;
    ++matched;
    if (!ReleaseOne(ctx, entry.name)) ++failed;
  }
  // Counted after the name check, so a pattern that finds only other files ends here too.
  if (matched == 0) return Fail(1, "No TIC in HOLD matches " + pattern);
  // With three matched and one failed: "1 of 3 TICs stay in HOLD".
  if (failed > 0)
    return Fail(1, std::to_string(failed) + " of " + std::to_string(matched) +
                       " TICs stay in HOLD");
  return {};
}
