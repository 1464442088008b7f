#include "netmail/uplink_request.h"

#include <algorithm>

#include "common/fido_address.h"
#include "common/version.h"
#include "config/list_records.h"
#include "core/date_text.h"
#include "core/io_report.h"
#include "core/robot_store.h"
#include "core/run_context.h"
#include "netmail/message_directory.h"
#include "netmail/msgid_serial.h"
#include "netmail/raid_area_list.h"
#include "netmail/stored_message.h"

namespace {

std::optional<UplinkRecord> UplinkAt(const std::string& address) {
  for (const UplinkOffer& offer : UplinkOffers())
    if (FormatAddress(offer.uplink.Address) == address) return offer.uplink;
  return std::nullopt;
}

// Our address in the uplink's zone, else the main one.
FidoAddress OwnAddressFor(const RunSetup& setup, const FidoAddress& uplink) {
  if (setup.config.MainAka.zone == uplink.zone) return setup.config.MainAka;
  for (const FidoAddress& aka : setup.config.Akas)
    if (aka.zone == uplink.zone) return aka;
  return setup.config.MainAka;
}

StoredMessage RequestMessage(RunContext& ctx, const UplinkRecord& uplink,
                             const std::vector<std::string>& areas) {
  StoredMessage m;
  m.from = ctx.setup.config.SysopName.empty() ? "Ferro" : ctx.setup.config.SysopName;
  m.to = UplinkRobotName(ctx.setup, FormatAddress(uplink.Address));
  m.subject = uplink.Password;
  DosDateTime now = UnpackDateTime(PackedDateTime(ctx.io.clock.Now()));
  DateMessage(&m, DashedDateText(now), TimeText(now));
  // Local, so that every tosser packs it; Private, as robot mail is.
  m.Mark(msg::kAttrLocal, true);
  m.Mark(msg::kAttrPrivate, true);
  m.Mark(msg::kAttrKillSent, true);
  const FidoAddress own = OwnAddressFor(ctx.setup, uplink.Address);
  m.destination = uplink.Address;
  m.origin = own;
  m.text += AddressControlLines(uplink.Address, own);
  if (ctx.setup.settings.netmail_kludges) {
    uint32_t serial = MsgIdSerial(ctx.io.clock.Now(), ctx.state.last_msgid_serial);
    ctx.state.last_msgid_serial = serial;
    m.AddLine("\x01MSGID: " + FormatAddress(own) + " " + SerialText(serial));
    m.AddLine(std::string("\x01PID: Ferro ") + kVersionNumber);
  }
  for (const std::string& area : areas) m.AddLine("+" + area);
  m.AddLine("---");
  return m;
}

}  // namespace

std::string UplinkRobotName(const RunSetup& setup, const std::string& uplink) {
  auto named = setup.settings.uplink_robots.find(uplink);
  return named == setup.settings.uplink_robots.end() ? "FileFix" : named->second;
}

Status SendUplinkRequests(RunContext& ctx, RobotStore* store,
                          const std::vector<std::pair<std::string, std::string>>& forwarded) {
  std::vector<std::string> uplinks;
  for (const auto& [uplink, area] : forwarded)
    if (std::find(uplinks.begin(), uplinks.end(), uplink) == uplinks.end())
      uplinks.push_back(uplink);
  for (const std::string& address : uplinks) {
    std::vector<std::string> areas;
    for (const auto& [uplink, area] : forwarded)
      if (uplink == address && std::find(areas.begin(), areas.end(), area) == areas.end())
        areas.push_back(area);
    std::optional<UplinkRecord> uplink = UplinkAt(address);
    if (!uplink) continue;  // TICLINK.DAT changed under the run
    Result<MessageDirectory> netmail = MessageDirectory::Open(ctx.setup.config.NetmailPath);
    std::string file;
    Status saved =
        netmail ? netmail->Write(RequestMessage(ctx, *uplink, areas), ctx.io.clock.Now(), &file)
                : Status(netmail.error());
    if (!saved) {
      ConsoleAndLog(ctx.io, "Error Saving    : " + file + " - request to " + address + ": " +
                                saved.error().text);
      continue;
    }
    const std::string robot = UplinkRobotName(ctx.setup, address);
    for (const std::string& area : areas) {
      ConsoleAndLog(ctx.io, "Requested       : " + area + " from " + robot + " at " + address);
      if (store) {
        if (Status s = store->AddPending(area, address, CalendarSeconds(ctx.io.clock.Now())); !s)
          LogLine(ctx.io, "Request Not Kept: " + area + " - " + s.error().text);
      }
    }
  }
  return {};
}
