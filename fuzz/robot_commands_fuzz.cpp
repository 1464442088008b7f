// The robot's command lines from a connected node, one per input line,
// against a node of two areas: whatever they say, the area file stays
// whole records, no downlink list grows past its 30 slots and every reply
// line keeps 255 characters.
#include <unistd.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "config/list_records.h"
#include "core/area_file.h"
#include "core/run_context.h"
#include "fuzz/support/fuzz_support.h"
#include "netmail/robot_commands.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace {

std::string AreaBytes() {
  AreaRecord games;
  games.AreaName = "GAMES";
  games.BbsAreaNumber = 1;
  games.AllowList = true;
  games.Downlinks[0] = ParseAddress("2:250/101");
  AreaRecord full;
  full.AreaName = "FULL";
  for (size_t i = 0; i < kDownlinkSlots; ++i)
    full.Downlinks[i] = FidoAddress{2, 250, uint16_t(200 + i), 0};
  auto a = EncodeAreaRecord(games);
  auto b = EncodeAreaRecord(full);
  return std::string(a.begin(), a.end()) + std::string(b.begin(), b.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::ScratchDirectory();
  static const std::string areas = AreaBytes();
  fuzz::WriteHostFile(dir + "/TICAREAS.DAT", areas);
  ::unlink((dir + "/TICLINK.DAT").c_str());

  std::string console_text;
  Console console(&console_text);
  FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
  RunContext ctx(console, clock);
  NodeRecord node;
  node.Address = ParseAddress("2:250/101");
  node.Password = "SECRET";
  ctx.state.nodes = {node};
  ctx.state.area_count = 2;
  RobotRequest request;
  request.reply.RequesterAddress = node.Address;
  request.reply.OwnAddress = ParseAddress("2:250/100");
  request.password = "secret";

  // The handlers name their data files without a directory.
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd) || ::chdir(dir.c_str()) != 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 0;
  while (!text.empty() && lines++ < 64) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end);
    if (!HandleCommandLine(ctx, request, line.substr(0, 255))) break;  // the run would end here
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  if (::chdir(cwd) != 0) __builtin_trap();

  Result<uint64_t> file_size = dos::GetFileSize(dir + "/TICAREAS.DAT");
  fuzz::Check(file_size.ok(), "the area file is there");
  fuzz::Check(file_size.ok() && *file_size % kAreaRecordSize == 0,
              "the area file holds whole records");
  for (const std::string& l : request.reply.Lines.lines)
    fuzz::Check(l.size() <= 255, "a reply line keeps 255 characters", l);
  return 0;
}
