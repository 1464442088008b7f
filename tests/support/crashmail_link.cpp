#include "tests/support/crashmail_link.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/fido_address.h"
#include "tools/node_kit/temp_node.h"

namespace {

// The BSO base name of a node: net and node in four hex digits each.
std::string FlowBase(const std::string& address) {
  FidoAddress a = ParseAddress(address);
  char base[9];
  std::snprintf(base, sizeof base, "%04x%04x", unsigned(a.net) & 0xffff, unsigned(a.node) & 0xffff);
  return base;
}

}  // namespace

std::string CrashMailPrefsBase(const std::string& root) {
  for (const char* d : {"inbound", "outbound", "packets", "createpkt", "tmp", "bad"})
    MakeDirs(root + "/" + d);
  std::string p;
  p += "SYSOP \"Test Sysop\"\n";
  p += "LOGFILE \"" + root + "/crashmail.log\"\nLOGLEVEL 6\n";
  p += "DUPEFILE \"" + root + "/crashmail.dupes\" 200\nDUPEMODE KILL\nDEFAULTZONE 2\n";
  p += "INBOUND \"" + root + "/inbound\"\nOUTBOUND \"" + root + "/outbound\"\n";
  p += "TEMPDIR \"" + root + "/tmp\"\nCREATEPKTDIR \"" + root + "/createpkt\"\n";
  p += "PACKETDIR \"" + root + "/packets\"\nSTATSFILE \"" + root + "/crashmail.stats\"\n";
  return p;
}

CrashMailLink::CrashMailLink(const std::string& root, const std::string& aka,
                             const std::string& netmail, const std::vector<std::string>& links)
    : root_(root), aka_(aka) {
  std::string p = CrashMailPrefsBase(root_);
  p += "FORCEINTL\nAKA " + aka_ + ".0\nDOMAIN \"fidonet\"\n";
  for (const std::string& link : links) {
    p += "NODE " + link + ".0 \"\" \"\"\n";
    p += "ROUTE \"" + link + ".*\" \"" + link + ".0\" " + aka_ + ".0\n";
  }
  p += "NETMAIL \"NETMAIL\" " + aka_ + ".0 MSG \"" + netmail + "\"\n";
  p += "AREA \"BAD\" " + aka_ + ".0 MSG \"" + root_ + "/bad\"\n";
  WriteFileBytes(root_ + "/crashmail.prefs", p);
}

int CrashMailLink::Run(const std::string& words) const {
  std::string command = "cd '" + root_ + "' && timeout 60 crashmail SETTINGS '" + root_ +
                        "/crashmail.prefs' " + words + " >>'" + root_ + "/stdout' 2>&1";
  return std::system(command.c_str());
}

int CrashMailLink::Scan() const { return Run("SCAN"); }
int CrashMailLink::Toss() const { return Run("TOSS"); }

std::vector<std::string> CrashMailLink::OutboundFor(const std::string& address) const {
  std::vector<std::string> found;
  std::string base = FlowBase(address) + ".";
  for (const std::string& name : ListDir(outbound()))
    if (name.rfind(base, 0) == 0) found.push_back(name);
  return found;
}

std::vector<std::string> CrashMailLink::FlowPathsFor(const std::string& address) const {
  std::vector<std::string> paths;
  for (const std::string& name : OutboundFor(address)) {
    if (!name.ends_with("lo")) continue;
    std::string text = ReadFileBytes(outbound() + "/" + name);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~')) line.erase(0, 1);
      if (!line.empty()) paths.push_back(line);
      at = end + 1;
    }
  }
  return paths;
}

std::vector<std::string> CrashMailLink::DeliverTo(const CrashMailLink& to) const {
  std::vector<std::string> moved;
  int n = 0;
  for (const std::string& name : OutboundFor(to.aka())) {
    if (!name.ends_with("ut")) continue;  // .out .cut .hut .dut: netmail packets
    char received[32];
    std::snprintf(received, sizeof received, "/%08x.pkt", 0x5e1f0000u + unsigned(n++));
    std::filesystem::rename(outbound() + "/" + name, to.inbound() + received);
    moved.push_back(name);
  }
  return moved;
}

std::string CrashMailLink::Log() const {
  return ReadFileBytes(root_ + "/crashmail.log") + ReadFileBytes(root_ + "/stdout");
}
