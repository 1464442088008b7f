// The names of a Binkley-style outbound, as binkd reads and writes them,
// and the lines of its flow files. Pure: text in, text out.
//
//   root "/var/spool/binkd/out", default zone 2:
//     2:5020/1      Normal  -> /var/spool/binkd/out/139c0001.flo
//     2:5020/1.7    Hold    -> /var/spool/binkd/out/139c0001.pnt/00000007.hlo
//     1:229/426     Crash   -> /var/spool/binkd/out.001/00e501aa.clo
//   busy flag of the same node: the same name with ".bsy".
//
// Every name is lower case: binkd on a case-keeping file system looks for
// exactly these spellings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fido_address.h"

// How urgently the mailer sends a node's files (the flow file's extension).
enum class FlowFlavour { kNormal, kHold, kCrash, kDirect };

// The flavour of a node record's RoutingType: 1 Hold, 2 Crash, 4 Direct;
// None (3), no record, or any other value is Normal.
FlowFlavour FlavourOfRouting(const uint16_t* routing_type);

struct FlowNames {
  std::string directory;  // where the flow file lies (the point's .pnt one for a point)
  std::string flow_file;
  std::string busy_flag;
};

// The names for a node under `root` (no trailing separator), with
// `default_zone` the zone whose directory is the root itself.
FlowNames FlowNamesFor(std::string_view root, const FidoAddress& address, FlowFlavour flavour,
                       uint16_t default_zone);

// What the mailer does with a file once it has sent it.
enum class AfterSending { kKeep, kDelete, kTruncate };

// One flow-file line naming a file by its absolute host path: "^" asks to
// delete it after sending, "#" to truncate it, no prefix to keep it.
std::string FlowLine(AfterSending after, std::string_view host_path);

// A downlink's two lines, both absolute host paths in their real spelling:
// the file, kept (it is the area's copy, or the sysop's hatched file), then
// the TIC written for that downlink alone, deleted once sent (it is of no
// use afterwards, whatever the node's kill-file type).
std::string DownlinkFlowLines(std::string_view file_host, std::string_view tic_host);
