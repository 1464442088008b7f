#include "tools/node_kit/hub_node.h"

#include "common/fido_address.h"
#include "common/text.h"

namespace {

// What the configurator stores for a directory typed into it.
std::string AsStored(const std::string& host_dir) { return UpperCase(host_dir) + "\\"; }

}  // namespace

void LayOutHubNode(TestNode& node, const HubNodeShape& shape) {
  for (const char* d : {"in", "out", "pass", "netmail"}) MakeDirs(node.Sub(d));
  SystemConfig& c = node.config;
  c.MainAka = ParseAddress("2:250/1");
  c.InboundPath = AsStored(node.Sub("in"));
  c.OutboundPath = AsStored(node.Sub("out"));
  c.NetmailPath = AsStored(node.Sub("netmail"));
  c.PassThroughPath = AsStored(node.Sub("pass"));
  c.BbsPath = AsStored(node.Sub("nobbs"));
  c.HubMode = true;
  AreaRecord area = MakeArea("HUBAREA", 0);
  area.UseAka = ParseAddress("2:250/1");
  node.nodes.push_back(MakeNode("2:250/100", "UP"));
  for (int i = 0; i < shape.downlinks; ++i) {
    std::string address = shape.downlink_net + std::to_string(10 + i);
    area.Downlinks[size_t(i)] = ParseAddress(address);
    NodeRecord n = MakeNode(address, "PW");
    n.KillFileType = kKillDelete;
    node.nodes.push_back(n);
  }
  node.areas = {area};
  node.WriteDataFiles();
  for (int i = 0; i < shape.tics; ++i) {
    std::string file = "F" + std::to_string(100000 + i) + ".ZIP";
    WriteFileBytes(node.Sub("in/" + file), std::string(10000, char('a' + i % 26)));
    WriteFileBytes(node.Sub("in/T" + std::to_string(i) + ".TIC"),
                   "Area HUBAREA\r\nFile " + file +
                       "\r\nDesc A file\r\nFrom 2:250/100\r\n"
                       "Origin 2:250/100\r\nPw UP\r\nPath 2:250/100 1 x\r\nSeenby 2:250/100\r\n");
  }
}
