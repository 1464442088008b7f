// File-attach speed: the two attaches of a file for each of 10 downlinks,
// in messages per second, with the netmail directory empty and with 20,000
// messages already waiting in it. The cost per message should not grow
// with the directory. The whole hub run, TICs and journal included, is
// measured by bench_hub.
//
//   bench_forward [files]      (default 100 files = 2,000 messages per run)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/node_list.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "netmail/netmail_compose.h"
#include "netmail/netmail_outbox.h"
#include "tools/node_kit/temp_node.h"

namespace {

constexpr int kDownlinks = 10;

double RunOnce(int waiting, int files) {
  TempDir tmp;
  for (const char* d : {"netmail", "out", "pass"}) MakeDirs(tmp.Sub(d));
  WriteFileBytes(tmp.Sub("pass/GAME.ZIP"), "zip");
  for (int n = 1; n <= waiting; ++n)
    WriteFileBytes(tmp.Sub("netmail/" + std::to_string(n) + ".msg"), std::string(200, 'm'));
  ::sync();  // the set-up's writes are not to be measured

  std::string console_text;
  Console console(&console_text);
  SystemClock clock;
  RunContext ctx(console, clock);
  ctx.SetupToLoad().config.HubMode = true;
  ctx.SetupToLoad().config.NetmailPath = tmp.Sub("netmail") + "\\";
  ctx.SetupToLoad().config.OutboundPath = tmp.Sub("out") + "\\";
  ctx.SetupToLoad().config.PassThroughPath = tmp.Sub("pass") + "\\";
  AreaRecord area = MakeArea("GAMES");
  area.UseAka = ParseAddress("2:250/1");
  for (int i = 0; i < kDownlinks; ++i) {
    std::string address = "1:100/" + std::to_string(10 + i);
    area.Downlinks[size_t(i)] = ParseAddress(address);
    NodeRecord node = MakeNode(address, "PW");
    node.KillFileType = kKillDelete;
    AddNode(ctx.state, node);
  }

  // As a hub run sends them: one netmail directory kept for the run, and
  // the files' host paths resolved once per file.
  auto start = std::chrono::steady_clock::now();
  NetmailOutbox outbox(ctx.setup.config.NetmailPath);
  for (int f = 0; f < files; ++f) {
    const AttachedFile file{ctx.setup.config.PassThroughPath + "GAME.ZIP",
                            AttachHostPath(ctx.setup.config.PassThroughPath + "GAME.ZIP")};
    const AttachedFile tic{ctx.setup.config.OutboundPath + "TI000000.TIC",
                           AttachHostPath(ctx.setup.config.OutboundPath) + "TI000000.TIC"};
    for (int i = 0; i < kDownlinks; ++i) {
      FidoAddress to = area.Downlinks[size_t(i)];
      (void)SendFileAttach(ctx, outbox, to, area.UseAka, file, WithFlag::kNo);
      (void)SendFileAttach(ctx, outbox, to, area.UseAka, tic, WithFlag::kYes);
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  size_t written = ListDir(tmp.Sub("netmail")).size() - size_t(waiting);
  if (written != size_t(files) * kDownlinks * 2) {
    std::fprintf(stderr, "expected %d messages, found %zu\n", files * kDownlinks * 2, written);
    std::exit(1);
  }
  return double(written) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : 100;
  if (files < 1) files = 1;
  std::printf("file attaches of %d files for %d downlinks (%d messages per run)\n", files,
              kDownlinks, files * kDownlinks * 2);
  for (int waiting : {0, 20000}) {
    double rate = RunOnce(waiting, files);
    std::printf("  %6d messages waiting: %8.0f messages/s\n", waiting, rate);
  }
  return 0;
}
