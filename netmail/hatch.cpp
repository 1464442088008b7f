#include "netmail/hatch.h"

#include <optional>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "common/crc32.h"
#include "netmail/hatch_input.h"
#include "netmail/hatch_words.h"
#include "netmail/flow_outbound.h"
#include "netmail/netmail_compose.h"
#include "netmail/netmail_outbox.h"
#include "common/dos_text_lines.h"
#include "platform/file_system.h"
#include "core/area_file.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_file.h"

namespace {

// Light grey on black.
constexpr const char* kPromptColours = "\x1b[0;37;40m";

// Writes the prompt and reads one answer cut to `width`. When the input
// does not echo (a pipe or a file), the answer is written after the prompt
// so that the console reads as it would at a terminal.
std::string Ask(RunIo& io, LineInput& input, std::string_view prompt, size_t width) {
  io.console.Write(prompt);
  std::string answer;
  input.ReadLine(&answer);
  answer = CutTo(answer, width);
  if (!input.Echoes()) io.console.Line(answer);
  return answer;
}

// The value given on the command line, shown after its label; or the
// answer to that label as a prompt.
std::string GivenOrAsked(RunContext& ctx, LineInput& input, std::string_view label,
                         const std::string& given, size_t width) {
  if (!given.empty()) {
    ctx.console.Line(std::string(label) + given);
    return given;
  }
  return Ask(ctx, input, label, width);
}

// Asks until the name of an existing file or an empty answer is given.
std::string AskForFile(RunContext& ctx, LineInput& input) {
  for (;;) {
    std::string file = Ask(ctx, input, "File     : ", kHatchFileWidth);
    if (file.empty() || FileExists(file)) return file;
    ctx.console.Line("File Not Found");
  }
}

void AskForDestinations(RunContext& ctx, LineInput& input, HatchValues* values) {
  for (size_t n = 1; n <= kHatchDestinations; ++n) {
    std::string prompt = "Send To [" + PadLeft(IntText(int32_t(n)), ' ', 2) + "]  : ";
    std::string answer = Ask(ctx, input, prompt, kHatchDestinationWidth);
    if (answer.empty()) return;
    if (answer[0] == '@') {
      // Only as the first answer does it name a list file.
      if (n == 1) AddDestination(values, answer);
      return;
    }
    AddDestination(values, answer);
  }
}

// "@NAME": the destinations are the lines of that file, up to 30; blank
// lines name nobody and are passed over. A file that cannot be opened
// leaves none.
void ReadDestinationFile(HatchValues* values) {
  std::string name = values->destinations.front().substr(1);
  values->destinations.clear();
  TextLineReader reader;
  if (reader.Open(name) != 0) return;
  std::string line;
  while (values->destinations.size() < kHatchDestinations && reader.Next(&line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    AddDestination(values, line);
  }
  reader.Close();
}

// The downlinks of the area's record as the destinations, and the area's
// address as the hatch's own. False, with a line saying why, when there is
// no record of that name or it has no downlinks.
bool TakeAreaDownlinks(RunContext& ctx, HatchValues* values, FidoAddress* own) {
  for (const AreaRecord& area : CurrentAreas(ctx)) {
    if (area.AreaName != values->area) continue;
    for (const FidoAddress& downlink : area.Downlinks)
      if (downlink.zone != 0) values->destinations.push_back(FormatAddress(downlink));
    if (values->destinations.empty()) {
      ConsoleAndLog(ctx, "No Downlinks    : " + values->area + " - nothing hatched");
      return false;
    }
    if (area.UseAka.zone != 0) *own = area.UseAka;
    return true;
  }
  ConsoleAndLog(ctx, "Area Not Found  : " + values->area + " - nothing hatched");
  return false;
}

Status SendToDestination(RunContext& ctx, NetmailOutbox& netmail, const HatchValues& values,
                         const std::string& crc, const FidoAddress& own,
                         const std::string& destination) {
  FidoAddress to = ParseAddress(destination);
  if (to.zone == 0) return {};
  ctx.console.Line("Sending File To : " + FormatAddress(to));
  LogLine(ctx, "Sending File To : " + destination);
  const bool flow_files = ctx.settings.outbound_mode == OutboundMode::kFlowFiles;
  std::optional<FlowNames> flow;
  if (flow_files) {
    Result<FlowNames> names = FlowNamesOf(ctx, to);
    if (!names) {
      ConsoleAndLog(ctx, "Not Sent        : " + FormatAddress(to) + " - " + names.error().text);
      return {};
    }
    flow = std::move(names).value();
  } else {
    // A failed save is told on the console and in the log; the hatch goes on.
    (void)SendFileAttach(ctx, netmail, to, own, {values.file, {}}, WithFlag::kNo);
  }
  TicOut tic;
  tic.File = values.file;
  tic.Desc = values.desc;
  tic.Area = values.area;
  tic.Origin = FormatAddress(own);
  tic.From = tic.Origin;
  tic.To = destination;
  tic.Crc = crc;
  // Every destination has seen the file: their SEEN-BY lines go to each.
  for (const std::string& d : values.destinations) tic.SeenBy.push_back(CutTo(d, kSeenByWidth));
  uint64_t size = 0;
  if (ctx.settings.write_size && dos::GetFileSize(values.file, &size) == 0) {
    tic.Size = std::to_string(size);
    tic.WriteSize = true;
  }
  Result<std::string> written = WriteTic(ctx, tic);
  // A TIC that cannot be written ends the hatch, as it always did.
  if (!written) return written.error().ends_run ? written.error() : RunEnds(written.error().code);
  const std::string& tic_name = *written;
  if (tic_name.empty()) return {};
  if (flow_files) {
    std::string lines =
        DownlinkFlowLines(AttachName(values.file, AttachNames::kHost),
                          AttachName(ctx.config.OutboundPath + tic_name, AttachNames::kHost));
    if (Status s = AppendFlowLines(ctx, *flow, {lines}, false, BusyWait::kWait); !s)
      ConsoleAndLog(ctx, "Not Sent        : " + FormatAddress(to) + " - " + s.error().text);
    return {};
  }
  (void)SendFileAttach(ctx, netmail, to, own, {ctx.config.OutboundPath + tic_name, {}},
                       WithFlag::kYes);
  return {};
}

}  // namespace

Status HatchFile(RunContext& ctx, const BeforeSending& before_sending) {
  StandardInput input;
  return HatchFile(ctx, input, before_sending);
}

Status HatchFile(RunContext& ctx, LineInput& input, const BeforeSending& before_sending) {
  ConsoleAndLog(ctx, "Processing SEND Request at " + ClockTimeText(ctx.clock) + " on " +
                         DateText(ctx.clock));
  HatchValues values = ParseHatchWords(ctx.args);

  if (values.file.empty()) {
    values.file = AskForFile(ctx, input);
    if (values.file.empty()) return {};
  } else {
    ctx.console.Line("File Name : " + values.file);
  }
  values.area = GivenOrAsked(ctx, input, "Area Name  : ", values.area, kHatchAreaWidth);
  values.desc = GivenOrAsked(ctx, input, "Description: ", values.desc, kHatchDescWidth);
  if (values.file.empty() || values.area.empty() || values.desc.empty()) return {};
  if (values.area.size() > kTicAreaNameWidth) {
    ConsoleAndLog(ctx, "Area Name Too Long : " + UpperCase(values.area) + " - nothing hatched");
    return {};
  }

  if (ctx.console.IsTerminal()) ctx.console.WriteControl(kPromptColours);
  ctx.console.Line();
  // With the setting, a hatch that names no destination, on the command
  // line or at the prompts, goes to the downlinks of the area's record.
  bool to_area = false;
  if (values.destinations.empty()) {
    AskForDestinations(ctx, input, &values);
    to_area = ctx.settings.hatch_to_area_downlinks && values.destinations.empty();
  }
  if (!values.destinations.empty() && values.destinations.front().starts_with("@"))
    ReadDestinationFile(&values);
  if (before_sending && !before_sending()) return {};

  values.file = UpperCase(values.file);
  values.area = UpperCase(values.area);
  FidoAddress own = ctx.config.MainAka;
  if (to_area && !TakeAreaDownlinks(ctx, &values, &own)) return {};

  ctx.console.Line("Taking CRC-32 of " + values.file);
  int error = 0;
  uint32_t crc = FileCrc32(values.file, &error);
  if (error) {
    // Announcing a file that cannot be sent would leave every destination
    // with a TIC and no file.
    ConsoleAndLog(ctx, "Unable to read " + values.file + " - nothing hatched");
    return {};
  }
  std::string crc_text = Crc32Text(crc);
  // Every destination's attaches go to one netmail directory, opened at
  // the first of them.
  NetmailOutbox netmail(ctx.config.NetmailPath);
  for (const std::string& d : values.destinations)
    if (Status s = SendToDestination(ctx, netmail, values, crc_text, own, d); !s) return s;
  return {};
}
