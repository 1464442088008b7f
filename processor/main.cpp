// ferro: the file-echo processor.
#include <csignal>

#include "platform/clock.h"
#include "platform/console.h"
#include "processor/core/run_context.h"
#include "processor/startup.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed console write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  SystemClock clock;
  Console console;
  RunContext ctx(console, clock);
  for (int i = 1; i < argc; ++i) ctx.args.emplace_back(argv[i]);
  return RunFerro(ctx);
}
