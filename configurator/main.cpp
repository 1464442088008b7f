// ferrocfg: the full-screen editor of Ferro's data files in the current
// directory. It takes no arguments.
#include <csignal>
#include <cstdio>
#include <string>

#include "configurator/kit/curses_terminal.h"
#include "configurator/session.h"
#include "configurator/shell.h"
#include "platform/console.h"

int main() {
  std::signal(SIGPIPE, SIG_IGN);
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
