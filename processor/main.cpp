// ferro: the file-echo processor.
#include <csignal>
#include <cstdio>

#include "config/host_settings.h"
#include "core/exit_reason.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "platform/installation.h"
#include "processor/command_line.h"
#include "processor/hold_release.h"
#include "processor/node_report.h"
#include "processor/node_status.h"
#include "processor/startup.h"

namespace {

void WriteTo(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

// The settings reach the parts that need them: drives to the platform
// layer, scanner options to the scanner adapter through its environment.
void ApplyHostSettings(const HostSettings& settings) {
  dos::SetDriveMappings(settings.drives);
  dos::SetEnvUnlessSet("FERRO_CLAMAV_DB", settings.clamav_database);
  dos::SetEnvUnlessSet("FERRO_CLAMSCAN_OPTIONS", settings.clamscan_options);
  // The adapters come before /usr/bin, whose own arj and lha would answer
  // for ARJ and LHA; the node directory is searched before PATH still.
  dos::PutFirstOnPath(settings.adapter_directory.value_or(dos::InstalledAdapterDirectory()));
  if (settings.creation_mask) dos::SetCreationMask(*settings.creation_mask);
}

}  // namespace

// Nothing here throws for its own reasons: what could escape is running out
// of memory, which ends the run as any kill does (the journal takes it up).
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  // A closed standard output is a failed console write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> words(argv + 1, argv + argc);
  Result<CommandLine> line = ParseCommandLine(words);
  if (!line) {
    WriteTo(stderr, line.error().text + "\n" + UsageText());
    return ExitCodeOf(line.error());
  }
  if (line->action == CommandLine::Action::kHelp) {
    WriteTo(stdout, UsageText());
    return 0;
  }
  if (line->action == CommandLine::Action::kVersion) {
    WriteTo(stdout, VersionText());
    return 0;
  }
  // A bad settings file stops the run before anything is touched.
  Result<HostSettings> settings = LoadHostSettings(ChooseSettingsFile(line->config_path));
  if (!settings) {
    WriteTo(stderr, settings.error().text + "\n");
    return 1;
  }
  ApplyHostSettings(*settings);

  SystemClock clock;
  Console console;
  RunContext ctx(console, clock);
  ctx.SetupToLoad().settings = std::move(settings).value();
  ctx.SetupToLoad().args = line->mode_words;
  // Read only: no banner, no lock, nothing said but the status.
  if (line->status) return RunStatus(ctx.io, ctx.setup, line->json);
  if (!line->report.empty()) return RunReport(ctx.io, ctx.setup, line->report);
  dos::LockWait wait = line->no_wait ? dos::LockWait::kNoWait : dos::LockWait::kWait;
  const ReleaseSource source =
      line->from_bad_files ? ReleaseSource::kBadFiles : ReleaseSource::kHold;
  int code = line->release.empty() ? RunFerro(ctx, wait)
                                   : RunRelease(ctx, wait, ReleasePattern(line->release), source);
  TellWhyStopped(console, code);
  return code;
}
