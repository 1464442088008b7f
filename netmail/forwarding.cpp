#include "netmail/forwarding.h"

#include "common/fido_address.h"
#include "netmail/netmail_compose.h"
#include "processor/core/area_directory.h"
#include "processor/core/io_report.h"
#include "processor/core/run_context.h"
#include "processor/core/tic_file.h"

void ForwardToDownlinks(RunContext& ctx, const TicInfo& tic) {
  if (!ctx.config.HubMode) return;
  const AreaRecord& area = ctx.current_area;
  // Every occupied slot gets the file, the one that sent it in too; the
  // received SEEN-BY and PATH lines go unchanged into every TIC.
  for (const FidoAddress& downlink : area.Downlinks) {
    if (downlink.zone == 0) continue;
    std::string to = FormatAddress(downlink, true);
    ConsoleAndLog(ctx, "Sending File To : " + to);
    SendFileAttach(ctx, downlink, area.UseAka, AreaDirectory(ctx, area) + tic.File,
                   WithFlag::kNo);
    TicOut out;
    out.File = tic.File;
    out.Desc = tic.Desc;
    out.Area = tic.Area;
    out.Origin = tic.Origin;
    out.From = FormatAddress(area.UseAka, true);
    out.To = to;
    out.Magic = tic.Magic;
    out.Replaces = tic.Replaces;
    out.Crc = tic.Crc;
    for (const PassedTicLine& line : tic.Passed) out.PassedLines.push_back(line.line);
    out.Size = tic.Size;
    out.WriteSize = tic.HasSize;
    Result<std::string> written = WriteTic(ctx, out);
    if (!written) EndRun(ctx, written.error().code);
    const std::string& name = *written;
    SendFileAttach(ctx, downlink, area.UseAka, ctx.config.OutboundPath + name, WithFlag::kYes);
  }
}
