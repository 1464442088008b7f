#include "configurator/node_editors.h"

#include "config/list_records.h"
#include "configurator/form.h"
#include "configurator/list_cycle.h"
#include "configurator/netmail_words.h"

namespace {

const char* KillFileWord(uint16_t v) {
  switch (v) {
    case 1: return "Delete";
    case 2: return "Truncate";
    default: return "";
  }
}

bool EditNodeRecord(Session& session, std::vector<uint8_t>& bytes) {
  Ui& ui = session.ui;
  NodeRecord node = DecodeNodeRecord(bytes.data(), bytes.size());
  if (node.RoutingType == 0 || node.RoutingType > kRoutingDirect) node.RoutingType = kRoutingNone;

  Form form("Node Editor", 10, 3, 25);
  const FieldFill shade = FieldFill::kShade, blank = FieldFill::kBlank;
  form.Add(" Address Name   ", "Address of Node", 20, shade).text = FormatAddress(node.Address);
  form.Add(" Password       ", "AllFix Password", 20, shade).text = node.Password;
  form.Add(" Local Flag?    ", "Use <LOCAL> Flag on NetMail", 3, blank);
  form.Add(" Kill Flag?     ", "Use <KILL> Flag on NetMail", 3, blank);
  form.Add(" Routing Flag   ", "Type of Routing to Use on NetMail", 10, blank);
  form.Add(" Kill File Type ", "Truncate file to Zero Bytes or Delete File", 10, blank);

  form.Show(ui);
  for (;;) {
    form.field(3).text = YesNo(node.UseLocalFlag);
    form.field(4).text = YesNo(node.UseKillFlag);
    form.field(5).text = RoutingWord(node.RoutingType);
    form.field(6).text = KillFileWord(node.KillFileType);
    form.DrawFields(ui);
    int item = form.Activate(ui);
    if (item == 0) break;
    switch (item) {
      case 1: case 2: form.field(item).Edit(ui); break;
      case 3: node.UseLocalFlag = !node.UseLocalFlag; break;
      case 4: node.UseKillFlag = !node.UseKillFlag; break;
      case 5: node.RoutingType = NextRoutingType(node.RoutingType); break;
      case 6: node.KillFileType = NextKillFileType(node.KillFileType); break;
      default: break;
    }
  }
  form.Remove(ui);

  const std::string& address = form.field(1).text;
  node.Address = ParseAddress(address);
  if (address.empty()) return false;
  node.Password = form.field(2).text.substr(0, 20);
  auto out = EncodeNodeRecord(node);
  bytes.assign(out.begin(), out.end());
  return true;
}

bool EditUplinkRecord(Session& session, std::vector<uint8_t>& bytes) {
  Ui& ui = session.ui;
  UplinkRecord link = DecodeUplinkRecord(bytes.data(), bytes.size());

  Form form("Uplink Editor", 10, 3, 25);
  const FieldFill shade = FieldFill::kShade;
  form.Add(" Address Name   ", "Address of Node", 20, shade).text = FormatAddress(link.Address);
  form.Add(" Password       ", "AllFix Password", 20, shade).text = link.Password;
  form.Add(" Area List      ", "RAID Compatible Area List", 60, shade).text = link.AreaListFile;

  form.Show(ui);
  for (;;) {
    form.DrawFields(ui);
    int item = form.Activate(ui);
    if (item == 0) break;
    form.field(item).Edit(ui);
  }
  form.Remove(ui);

  const std::string& address = form.field(1).text;
  if (address.empty()) return false;
  link.Address = ParseAddress(address);
  link.Password = form.field(2).text.substr(0, 30);
  link.AreaListFile = form.field(3).text.substr(0, 60);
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

void EditNodes(Session& session) {
  RunListCycle(session, ListFile{"TICPASS.DAT", "TICPASS.$$$", kNodeRecordSize, " Nodes ",
                                 "   Add New Node", HintRow::kEveryTimeOnRow25, AddressEntry,
                                 EditNodeRecord});
}

void EditUplinks(Session& session) {
  RunListCycle(session, ListFile{"TICLINK.DAT", "TICLINK.$$$", kUplinkRecordSize, " Uplinks ",
                                 "   Add New Node", HintRow::kEveryTimeOnRow25, AddressEntry,
                                 EditUplinkRecord});
}
