#include "processor/run_lines.h"

#include "common/text.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/host_path.h"

std::string RunModeName(const RunSetup& setup) {
  if (setup.mode_word == "ALLFIX") {
    std::string action = setup.args.size() > 1 ? UpperCase(CutTo(setup.args[1], 20)) : "";
    return action.empty() ? "ALLFIX" : "ALLFIX " + action;
  }
  if (setup.mode_word == "SEND") return "SEND";
  return "IMPORT";
}

void LogRunLines(RunIo& io, const RunSetup& setup, bool with_inbound) {
  if (!setup.settings.log_run_lines) return;
  if (with_inbound) {
    // The host directory too: that is where the mailer must put its files.
    const dos::HostPath host = dos::ResolveHostPath(setup.config.InboundPath);
    std::string line = "Inbound         : " + setup.config.InboundPath;
    if (host.error == dos::kOk && host.path != setup.config.InboundPath)
      line += " (" + host.path + ")";
    LogLine(io, line);
  }
  // Named from the root, as a sysop would look for it from elsewhere.
  std::string path = setup.settings.source_path;
  if (!path.empty() && path[0] != '/') {
    const dos::HostPath here = dos::ResolveHostPath(dos::CurrentDirectoryDosForm());
    if (here.error == dos::kOk) path = here.path + (here.path.ends_with('/') ? "" : "/") + path;
  }
  const bool there = dos::GetAttributes(setup.settings.source_path).ok();
  LogLine(io, "Settings        : " + path + (there ? "" : " (not there: the defaults)"));
  LogLine(io, "Mode            : " + RunModeName(setup));
}
