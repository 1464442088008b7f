#include "processor/area_autocreate.h"

#include <algorithm>

#include "common/fido_address.h"
#include "common/text.h"
#include "config/list_records.h"
#include "core/area_file.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "netmail/robot_commands.h"

bool MayCreateArea(const RunSetup& setup, const TicInfo& tic) {
  const std::vector<std::string>& nodes = setup.settings.autocreate_nodes;
  if (nodes.empty()) return false;
  std::optional<FidoAddress> from = ReadAddress(tic.From);
  if (!from || from->zone == 0) return false;
  return std::find(nodes.begin(), nodes.end(), FormatAddress(*from)) != nodes.end();
}

int CreateAreaOfTic(RunContext& ctx, const TicInfo& tic, AreaRecord* area) {
  const std::string name = UpperCase(tic.Area);
  if (!IsSafeAreaTag(name)) {
    ConsoleAndLog(ctx.io, "Area Not Created : " + ShownText(name) + " - not an area name");
    return -1;
  }
  const uint16_t n = NextAreaNumber(ctx.state);
  if (n == 0) {
    ConsoleAndLog(ctx.io, "Area Not Created : " + name + " - " + kAreaFileName + " is full");
    return -1;
  }
  AreaRecord made;
  made.AreaName = name;
  made.BbsAreaNumber = int16_t(ctx.setup.settings.autocreate_bbs_area);
  made.FromAka = *ReadAddress(tic.From);
  made.UseAka = ctx.setup.settings.autocreate_use_aka.empty()
                    ? ctx.setup.config.MainAka
                    : ParseAddress(ctx.setup.settings.autocreate_use_aka);
  if (Status s = WriteArea(ctx.io, ctx.state, n, made); !s) {
    ConsoleAndLog(ctx.io, "Area Not Created : " + name + " - " + s.error().text);
    return -1;
  }
  ctx.state.area_count = n;
  ConsoleAndLog(ctx.io, "Area Created    : " + name + " - fed by " + FormatAddress(made.FromAka) +
                            (made.BbsAreaNumber ? ", BBS area " + std::to_string(made.BbsAreaNumber)
                                                : std::string(", pass-through")));
  *area = made;
  return n;
}
