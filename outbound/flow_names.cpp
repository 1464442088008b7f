#include "outbound/flow_names.h"

#include <string>

namespace {

// Lower-case hex, `digits` wide at least; made for every downlink of
// every TIC, so without a format string.
std::string Hex(unsigned value, int digits) {
  char text[16];
  int n = 0;
  do {
    text[sizeof text - 1 - size_t(n++)] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value != 0 || n < digits);
  return std::string(text + sizeof text - size_t(n), size_t(n));
}

const char* Extension(FlowFlavour flavour) {
  switch (flavour) {
    case FlowFlavour::kHold:
      return ".hlo";
    case FlowFlavour::kCrash:
      return ".clo";
    case FlowFlavour::kDirect:
      return ".dlo";
    case FlowFlavour::kNormal:
      break;
  }
  return ".flo";
}

}  // namespace

FlowFlavour FlavourOfRouting(const uint16_t* routing_type) {
  if (!routing_type) return FlowFlavour::kNormal;
  switch (*routing_type) {
    case 1:
      return FlowFlavour::kHold;
    case 2:
      return FlowFlavour::kCrash;
    case 4:
      return FlowFlavour::kDirect;
    default:
      return FlowFlavour::kNormal;
  }
}

FlowNames FlowNamesFor(std::string_view root, const FidoAddress& address, FlowFlavour flavour,
                       uint16_t default_zone) {
  std::string directory(root);
  if (address.zone != default_zone) directory += "." + Hex(address.zone, 3);
  std::string node = Hex(address.net, 4) + Hex(address.node, 4);
  std::string stem;
  if (address.point != 0) {
    directory += "/" + node + ".pnt";
    stem = directory + "/" + Hex(address.point, 8);
  } else {
    stem = directory + "/" + node;
  }
  return {directory, stem + Extension(flavour), stem + ".bsy"};
}

namespace {

void AppendFlowLine(std::string* text, AfterSending after, std::string_view host_path) {
  if (after == AfterSending::kDelete) *text += '^';
  if (after == AfterSending::kTruncate) *text += '#';
  *text += host_path;
  *text += '\n';
}

}  // namespace

std::string FlowLine(AfterSending after, std::string_view host_path) {
  std::string line;
  line.reserve(host_path.size() + 2);
  AppendFlowLine(&line, after, host_path);
  return line;
}

std::string DownlinkFlowLines(std::string_view file_host, std::string_view tic_host) {
  // Made in one piece: a hub makes one of these for every downlink.
  std::string lines;
  lines.reserve(file_host.size() + tic_host.size() + 3);
  AppendFlowLine(&lines, AfterSending::kKeep, file_host);
  AppendFlowLine(&lines, AfterSending::kDelete, tic_host);
  return lines;
}
