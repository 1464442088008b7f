#include "netmail/hatch.h"

#include <optional>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "common/dos_text_lines.h"
#include "common/fido_address.h"
#include "common/file_ops.h"
#include "common/text.h"
#include "core/area_file.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/journal_store.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "netmail/hatch_input.h"
#include "netmail/hatch_words.h"
#include "netmail/netmail_compose.h"
#include "netmail/netmail_outbox.h"
#include "outbound/flow_outbound.h"
#include "platform/file_system.h"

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
std::string GivenOrAsked(RunIo& io, LineInput& input, std::string_view label,
                         const std::string& given, size_t width) {
  if (!given.empty()) {
    io.console.Line(std::string(label) + given);
    return given;
  }
  return Ask(io, input, label, width);
}

// Asks until the name of an existing file or an empty answer is given.
std::string AskForFile(RunIo& io, LineInput& input) {
  for (;;) {
    std::string file = Ask(io, input, "File     : ", kHatchFileWidth);
    if (file.empty() || FileExists(file)) return file;
    io.console.Line("File Not Found");
  }
}

void AskForDestinations(RunIo& io, LineInput& input, HatchValues* values) {
  for (size_t n = 1; n <= kHatchDestinations; ++n) {
    std::string prompt = "Send To [" + PadLeft(IntText(int32_t(n)), ' ', 2) + "]  : ";
    std::string answer = Ask(io, input, prompt, kHatchDestinationWidth);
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
  if (!reader.Open(name)) return;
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
bool TakeAreaDownlinks(RunIo& io, RunState& state, HatchValues* values, FidoAddress* own) {
  for (const AreaRecord& area : CurrentAreasOrNone(state)) {
    if (area.AreaName != values->area) continue;
    for (const FidoAddress& downlink : area.Downlinks)
      if (downlink.zone != 0) values->destinations.push_back(FormatAddress(downlink));
    if (values->destinations.empty()) {
      ConsoleAndLog(io, "No Downlinks    : " + values->area + " - nothing hatched");
      return false;
    }
    if (area.UseAka.zone != 0) *own = area.UseAka;
    return true;
  }
  ConsoleAndLog(io, "Area Not Found  : " + values->area + " - nothing hatched");
  return false;
}

// The hatch's place in the journal: its destinations are the downlinks of
// a record whose other steps are done, so that a destination this run
// cannot finish (a failed save, a kill) is sent by the next TIC run, as a
// forward is. `name` is "" when the hatch has no record.
struct HatchRecord {
  JournalStore& store;
  std::string name;
  JournalRecord record;
};

// A mark that cannot be written leaves the destination to be sent again by
// the next run, which looks whether its TIC is there.
void Mark(RunIo& io, HatchRecord& hatch, const std::string& lines) {
  if (hatch.name.empty()) return;
  if (Status s = hatch.store.Mark(hatch.name, lines); !s)
    ConsoleAndLog(io, "Journal Error   : " + s.error().text);
}

void MarkSent(RunIo& io, HatchRecord& hatch, size_t k) {
  hatch.record.downlinks[k].done = true;
  Mark(io, hatch, DownlinkDoneMarkLine(k));
}

// The record of a hatch to these destinations: every step but sending done.
JournalRecord HatchRecordOf(const HatchValues& values, const std::string& crc,
                            const FidoAddress& own, const std::string& size) {
  JournalRecord r;
  r.tic_name = "SEND";  // no inbound TIC: the name the resuming run shows
  r.use_aka = own;
  r.tic.File = values.file;
  r.tic.Area = values.area;
  r.tic.Desc = values.desc;
  r.tic.Origin = FormatAddress(own);
  r.tic.From = r.tic.Origin;
  r.tic.Crc = crc;
  r.tic.Size = size;
  r.tic.HasSize = !size.empty();
  for (const std::string& d : values.destinations) r.seen_by.push_back(CutTo(d, kSeenByWidth));
  for (const std::string& d : values.destinations) {
    FidoAddress to = ParseAddress(d);
    if (to.zone != 0) r.downlinks.push_back({to, {}, false});
  }
  r.forward = true;
  for (ImportStep step : {ImportStep::kMoved, ImportStep::kListed, ImportStep::kIndexed,
                          ImportStep::kTicDeleted, ImportStep::kMagic})
    r.MarkStep(step);
  return r;
}

// One destination, the `k`th of the record's downlinks. A failure that
// does not end the run leaves the destination to the record.
Status SendToDestination(RunContext& ctx, NetmailOutbox& netmail, HatchRecord& hatch, size_t k,
                         const HatchValues& values, const FidoAddress& own,
                         const std::string& destination) {
  const FidoAddress to = hatch.record.downlinks[k].address;
  ctx.io.console.Line("Sending File To : " + FormatAddress(to));
  LogLine(ctx.io, "Sending File To : " + destination);
  const bool flow_files = ctx.setup.settings.outbound_mode == OutboundMode::kFlowFiles;
  std::optional<FlowNames> flow;
  if (flow_files) {
    Result<const FlowNames*> names = FlowNamesOf(ctx.setup, ctx.state, to);
    if (!names) {
      // Bad input, not a passing fault: refused for good.
      ConsoleAndLog(ctx.io, "Not Sent        : " + FormatAddress(to) + " - " + names.error().text);
      MarkSent(ctx.io, hatch, k);
      return {};
    }
    flow = **names;
  } else {
    // A TIC is written only for a file whose attach was saved: one without
    // it would wait in the outbound with nothing to send it.
    if (Status s = SendFileAttach(ctx, netmail, to, own, {values.file, {}}, WithFlag::kNo); !s)
      return s;
  }
  const JournalRecord& r = hatch.record;
  TicOut tic;
  tic.File = values.file;
  tic.Desc = values.desc;
  tic.Area = values.area;
  tic.Origin = FormatAddress(own);
  tic.From = tic.Origin;
  tic.To = destination;
  tic.Crc = r.tic.Crc;
  // Every destination has seen the file: their SEEN-BY lines go to each.
  tic.SeenBy = r.seen_by;
  tic.Size = r.tic.Size;
  tic.WriteSize = r.tic.HasSize;
  // The name is on record before the TIC exists.
  std::string& tic_name = hatch.record.downlinks[k].tic_name;
  tic_name = NextTicName(ctx.io, ctx.state);
  Mark(ctx.io, hatch, TicForMarkLine(k, tic_name));
  Result<std::string> written = WriteTic(ctx, tic, tic_name);
  // A TIC that cannot be written ends the hatch, as it always did.
  if (!written)
    return EndsRun(written) ? written.error() : RunEnds(dos::Number(written.error().dos_error));
  if (*written != tic_name) {  // another file took the name meanwhile
    tic_name = *written;
    Mark(ctx.io, hatch, TicForMarkLine(k, tic_name));
  }
  if (flow_files) {
    std::string lines =
        DownlinkFlowLines(AttachName(values.file, AttachNames::kHost),
                          AttachName(ctx.setup.config.OutboundPath + tic_name, AttachNames::kHost));
    if (Status s = AppendFlowLines(ctx.io, ctx.setup, *flow, {lines}, false, BusyWait::kWait); !s) {
      ConsoleAndLog(ctx.io, "Not Sent        : " + FormatAddress(to) + " - " + s.error().text);
      return s;
    }
  } else if (Status s =
                 SendFileAttach(ctx, netmail, to, own,
                                {ctx.setup.config.OutboundPath + tic_name, {}}, WithFlag::kYes);
             !s) {
    return s;
  }
  MarkSent(ctx.io, hatch, k);
  return {};
}

// Every destination; what could not be sent is left in the record for the
// next run, and the run ends with the code of steps left waiting.
Status SendToEveryDestination(RunContext& ctx, HatchRecord& hatch, const HatchValues& values,
                              const FidoAddress& own) {
  // Every destination's attaches go to one netmail directory, opened at
  // the first of them.
  NetmailOutbox netmail(ctx.setup.config.NetmailPath);
  size_t k = 0;
  for (const std::string& d : values.destinations) {
    if (ParseAddress(d).zone == 0) continue;
    const size_t at = k++;
    Status s = SendToDestination(ctx, netmail, hatch, at, values, own, d);
    if (s) continue;
    if (!hatch.name.empty())
      ConsoleAndLog(ctx.io, "Left for Next Run: " + values.file + " - not sent to " +
                                FormatAddress(hatch.record.downlinks[at].address) +
                                (EndsRun(s) ? "" : ": " + s.error().text));
    if (EndsRun(s)) return s;
    ctx.state.steps_waiting = true;
  }
  if (!hatch.name.empty() && hatch.record.Finished()) {
    if (Status s = hatch.store.Finish(hatch.name); !s)
      ConsoleAndLog(ctx.io, "Journal Error   : " + s.error().text);
  }
  return {};
}

}  // namespace

Status HatchFile(RunContext& ctx, const BeforeSending& before_sending) {
  StandardInput input;
  return HatchFile(ctx, input, before_sending);
}

Status HatchFile(RunContext& ctx, LineInput& input, const BeforeSending& before_sending) {
  ConsoleAndLog(ctx.io, "Processing SEND Request at " + ClockTimeText(ctx.io.clock) + " on " +
                            DateText(ctx.io.clock));
  HatchValues values = ParseHatchWords(ctx.setup.args);

  if (values.file.empty()) {
    values.file = AskForFile(ctx.io, input);
    if (values.file.empty()) return {};
  } else {
    ctx.io.console.Line("File Name : " + values.file);
  }
  values.area = GivenOrAsked(ctx.io, input, "Area Name  : ", values.area, kHatchAreaWidth);
  values.desc = GivenOrAsked(ctx.io, input, "Description: ", values.desc, kHatchDescWidth);
  if (values.file.empty() || values.area.empty() || values.desc.empty()) return {};
  if (values.area.size() > kTicAreaNameWidth) {
    ConsoleAndLog(ctx.io, "Area Name Too Long : " + UpperCase(values.area) + " - nothing hatched");
    return {};
  }

  if (ctx.io.console.IsTerminal()) ctx.io.console.WriteControl(kPromptColours);
  ctx.io.console.Line();
  // With the setting, a hatch that names no destination, on the command
  // line or at the prompts, goes to the downlinks of the area's record.
  bool to_area = false;
  if (values.destinations.empty()) {
    AskForDestinations(ctx.io, input, &values);
    to_area = ctx.setup.settings.hatch_to_area_downlinks && values.destinations.empty();
  }
  if (!values.destinations.empty() && values.destinations.front().starts_with("@"))
    ReadDestinationFile(&values);
  if (before_sending && !before_sending()) return {};

  values.file = UpperCase(values.file);
  values.area = UpperCase(values.area);
  FidoAddress own = ctx.setup.config.MainAka;
  if (to_area && !TakeAreaDownlinks(ctx.io, ctx.state, &values, &own)) return {};

  ctx.io.console.Line("Taking CRC-32 of " + values.file);
  Result<uint32_t> crc = FileCrc32(values.file);
  if (!crc) {
    // Announcing a file that cannot be sent would leave every destination
    // with a TIC and no file.
    ConsoleAndLog(ctx.io, "Unable to read " + values.file + " - nothing hatched");
    return {};
  }
  std::string size;
  if (ctx.setup.settings.write_size) {
    if (Result<uint64_t> bytes = dos::GetFileSize(values.file)) size = std::to_string(*bytes);
  }
  JournalStore journal(ctx.setup.journal_dir,
                       ctx.setup.settings.journal_sync ? JournalSync::kYes : JournalSync::kNo);
  HatchRecord hatch{journal, {}, HatchRecordOf(values, Crc32Text(*crc), own, size)};
  // Nothing is sent before the record is written: a hatch that cannot be
  // recorded sends nothing and says so.
  if (!hatch.record.downlinks.empty()) {
    Status opened = journal.Open();
    Result<std::string> begun = opened ? journal.Begin(hatch.record) : opened.error();
    if (!begun) {
      ConsoleAndLog(ctx.io, "Journal Error   : " + begun.error().text + " - nothing hatched");
      return RunEnds(1);
    }
    hatch.name = *begun;
  }
  return SendToEveryDestination(ctx, hatch, values, own);
}

Status ResendFile(RunContext& ctx, const std::string& path, const std::string& area,
                  const std::string& desc, const FidoAddress& to, const FidoAddress& own) {
  HatchValues values;
  values.file = path;
  values.area = area;
  values.desc = desc;
  values.destinations = {FormatAddress(to)};
  const Result<uint32_t> crc = FileCrc32(path);
  if (!crc) return Fail(crc.dos_error(), "the file cannot be read");
  std::string size;
  if (ctx.setup.settings.write_size) {
    if (Result<uint64_t> bytes = dos::GetFileSize(path)) size = std::to_string(*bytes);
  }
  JournalStore journal(ctx.setup.journal_dir,
                       ctx.setup.settings.journal_sync ? JournalSync::kYes : JournalSync::kNo);
  HatchRecord hatch{journal, {}, HatchRecordOf(values, Crc32Text(*crc), own, size)};
  hatch.record.tic_name = "RESEND";  // no inbound TIC: the name a resuming run shows
  Status opened = journal.Open();
  Result<std::string> begun = opened ? journal.Begin(hatch.record) : opened.error();
  if (!begun) return Fail(begun.error().dos_error, "journal: " + begun.error().text);
  hatch.name = *begun;
  return SendToEveryDestination(ctx, hatch, values, own);
}
