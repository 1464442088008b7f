// The hub node the benchmarks measure: one pass-through area whose files go
// on to a row of downlinks, with TICs of 10 KB files waiting in the inbound.
#pragma once

#include <string>

#include "tools/node_kit/temp_node.h"

struct HubNodeShape {
  int tics = 1000;
  int downlinks = 10;
  // The downlinks are <downlink_net>10, <downlink_net>11, ...
  std::string downlink_net = "1:100/";
};

// Lays out node 2:250/1 in hub mode as the configurator stores a node
// typed into it: host directories in, out, pass and netmail, named
// upper-cased in TICBBS.DAT (".../IN\"); area HUBAREA
// from uplink 2:250/100, its data files and the waiting TICs; each downlink
// has its TIC deleted after sending. The caller adds what its run needs
// (a settings file, waiting messages) before it starts ferro.
void LayOutHubNode(TestNode& node, const HubNodeShape& shape);
