// ferrocfg: the full-screen editor of Ferro's data files in the current
// directory. Its option `--config FILE` names the host settings file as
// ferro's does; it needs the drives from there to find the TriBBS areas.
//
// Without the screen:
//   ferrocfg export [DIR] [--with-passwords]   the data files as TOML on stdout
//   ferrocfg import FILE [DIR]                  the data files from that TOML
//   ferrocfg --help | --version
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "common/version.h"
#include "config/host_settings.h"
#include "configurator/data_transfer.h"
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

// The words after the mode, without the options.
std::vector<std::string> Operands(int argc, char** argv, bool* with_passwords) {
  std::vector<std::string> out;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--with-passwords")
      *with_passwords = true;
    else if (word == "--config")
      ++i;
    else if (word.rfind("--config=", 0) != 0)
      out.push_back(word);
  }
  return out;
}

constexpr int kUsageExitCode = 64;  // EX_USAGE, as ferro's

const char* const kUsage =
    "usage: ferrocfg [--config FILE]                the editor, in the data directory\n"
    "       ferrocfg export [DIR] [--with-passwords] the data files as TOML on stdout\n"
    "       ferrocfg import FILE [DIR]               the data files from that TOML\n"
    "       ferrocfg --help | --version\n";

// What the screen mode takes: --config and nothing else. Answers the exit
// code when the words are answered without the screen, -1 to open it.
int AnswerWithoutScreen(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--version" || word == "-V") {
      std::printf("ferrocfg %s (%s)\n", kPackageVersion, kVersionText);
      return 0;
    }
    if (word == "--config" && i + 1 < argc) {
      ++i;
      continue;
    }
    if (word.rfind("--config=", 0) == 0) continue;
    std::fprintf(stderr, "ferrocfg: unknown argument \"%s\"\n%s", word.c_str(), kUsage);
    return kUsageExitCode;
  }
  return -1;
}

int RunTextMode(const std::string& mode, int argc, char** argv) {
  bool with_passwords = false;
  std::vector<std::string> words = Operands(argc, argv, &with_passwords);
  if (mode == "export" && words.size() <= 1)
    return ExportDataFiles(words.empty() ? "" : words[0],
                           with_passwords ? Passwords::kIncluded : Passwords::kLeftOut);
  if (mode == "import" && (words.size() == 1 || words.size() == 2) && !with_passwords)
    return ImportDataFiles(words[0], words.size() == 2 ? words[1] : "");
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

// Nothing here throws for its own reasons: what could escape is running out
// of memory, which ends the program as a kill would.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const bool text_mode =
      argc > 1 && (std::string(argv[1]) == "export" || std::string(argv[1]) == "import");
  // Questions about the program need no terminal of any size.
  if (!text_mode) {
    if (int code = AnswerWithoutScreen(argc, argv); code >= 0) return code;
  }
  Result<HostSettings> settings = LoadHostSettings(ChooseSettingsFile(ConfigOption(argc, argv)));
  if (!settings) {
    std::fprintf(stderr, "%s\n", settings.error().text.c_str());
    return 1;
  }
  dos::SetDriveMappings(settings->drives);
  // An import writes the data files too: the mask holds for both ways.
  if (settings->creation_mask) dos::SetCreationMask(*settings->creation_mask);
  if (text_mode) return RunTextMode(argv[1], argc, argv);

  CursesTerminal terminal;
  std::string why;
  if (!terminal.Start(&why)) {
    Console out;
    out.SetFailureHandler([](dos::DosError) {});
    out.Line(why);
    return 1;
  }
  Ui ui(terminal);
  Session session(ui);
  session.without_tribbs = settings->without_tribbs;
  return RunConfigurator(session);
}
