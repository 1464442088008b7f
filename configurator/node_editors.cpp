#include "configurator/node_editors.h"

#include <string_view>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "configurator/form.h"
#include "configurator/list_cycle.h"
#include "configurator/netmail_words.h"

namespace {

const char* KillFileWord(uint16_t v) {
  switch (v) {
    case 1:
      return "Delete";
    case 2:
      return "Truncate";
    default:
      return "";
  }
}

// The node and uplink forms are left with F10 as their list is: the hint
// says so under the form, where the area list has its own.
void ShowFinishHint(Ui& ui) {
  constexpr std::string_view kHint = "<F10> to Finish";
  ui.screen().Write(CentredColumn(kHint.size()), 23, kHint, 7);
}

bool EditNodeRecord(Session& session, std::vector<uint8_t>& bytes) {
  Ui& ui = session.ui;
  NodeRecord node = DecodeNodeRecord(bytes.data(), bytes.size());
  if (node.RoutingType == 0 || node.RoutingType > kRoutingDirect) node.RoutingType = kRoutingNone;
  std::string address = FormatAddress(node.Address);

  Form form("Node Editor", 10, 3, 25);
  const FieldFill shade = FieldFill::kShaded, blank = FieldFill::kBlank;
  form.Address(" Address Name   ", "Address of Node", {20, shade}, address);
  form.Text(" Password       ", "AllFix Password", {20, shade}, node.Password);
  form.Toggle(" Local Flag?    ", "Use <LOCAL> Flag on NetMail", 3, node.UseLocalFlag);
  form.Toggle(" Kill Flag?     ", "Use <KILL> Flag on NetMail", 3, node.UseKillFlag);
  form.Choice(
      " Routing Flag   ", "Type of Routing to Use on NetMail", {10, blank},
      [&] { return std::string(RoutingWord(node.RoutingType)); },
      [&] { node.RoutingType = NextRoutingType(node.RoutingType); });
  form.Choice(
      " Kill File Type ", "Truncate file to Zero Bytes or Delete File", {10, blank},
      [&] { return std::string(KillFileWord(node.KillFileType)); },
      [&] { node.KillFileType = NextKillFileType(node.KillFileType); });
  form.FinishOnF10();
  form.Run(ui, [&] { ShowFinishHint(ui); });

  node.Address = ParseAddress(address);
  if (address.empty()) return false;
  auto out = EncodeNodeRecord(node);
  bytes.assign(out.begin(), out.end());
  return true;
}

bool EditUplinkRecord(Session& session, std::vector<uint8_t>& bytes) {
  Ui& ui = session.ui;
  UplinkRecord link = DecodeUplinkRecord(bytes.data(), bytes.size());
  std::string address = FormatAddress(link.Address);

  Form form("Uplink Editor", 10, 3, 25);
  const FieldFill shade = FieldFill::kShaded;
  form.Address(" Address Name   ", "Address of Node", {20, shade}, address);
  form.Text(" Password       ", "AllFix Password", {20, shade}, link.Password);
  form.Text(" Area List      ", "RAID Compatible Area List", {60, shade}, link.AreaListFile);
  form.FinishOnF10();
  form.Run(ui, [&] { ShowFinishHint(ui); });

  if (address.empty()) return false;
  link.Address = ParseAddress(address);
  auto out = EncodeUplinkRecord(link);
  bytes.assign(out.begin(), out.end());
  return true;
}

std::string AddressEntry(const std::vector<uint8_t>& r) {
  // The address is the first field of both records.
  return FormatAddress(DecodeNodeRecord(r.data(), 8).Address);
}

}  // namespace

uint16_t NextRoutingType(uint16_t current) {
  if (current == 0 || current > kRoutingDirect) current = kRoutingNone;
  return current >= kRoutingDirect ? uint16_t(kRoutingHold) : uint16_t(current + 1);
}

uint16_t NextKillFileType(uint16_t current) {
  return current + 1 > kKillTruncate ? uint16_t(kKillDelete) : uint16_t(current + 1);
}

Status EditNodes(Session& session) {
  return RunListCycle(
      session, ListFile{kNodeFileName, "TICPASS.$$$", kNodeRecordSize, " Nodes ", "   Add New Node",
                        "Node", HintRow::kEveryTimeOnRow25, AddressEntry, EditNodeRecord});
}

Status EditUplinks(Session& session) {
  return RunListCycle(
      session,
      ListFile{kUplinkFileName, "TICLINK.$$$", kUplinkRecordSize, " Uplinks ", "   Add New Node",
               "Uplink", HintRow::kEveryTimeOnRow25, AddressEntry, EditUplinkRecord});
}
