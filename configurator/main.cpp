// ferrocfg: the full-screen editor of Ferro's data files in the current
// directory. Its one option, `--config FILE`, names the host settings file
// as ferro's does; it needs the drives from there to find the TriBBS areas.
#include <csignal>
#include <cstdio>
#include <string>

#include "config/host_settings.h"
#include "configurator/kit/curses_terminal.h"
#include "configurator/session.h"
#include "configurator/shell.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "platform/installation.h"

namespace {

std::string ConfigOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--config" && i + 1 < argc) return argv[i + 1];
    if (word.rfind("--config=", 0) == 0) return word.substr(9);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  Result<HostSettings> settings = LoadHostSettings(ChooseSettingsFile(ConfigOption(argc, argv)));
  if (!settings) {
    std::fprintf(stderr, "%s\n", settings.error().text.c_str());
    return 1;
  }
  dos::SetDriveMappings(settings->drives);
  if (settings->creation_mask) dos::SetCreationMask(*settings->creation_mask);

  CursesTerminal terminal;
  std::string why;
  if (!terminal.Start(&why)) {
    Console out;
    out.SetFailureHandler([](int) {});
    out.Line(why);
    return 1;
  }
  Ui ui(terminal);
  Session session(ui);
  return RunConfigurator(session);
}
