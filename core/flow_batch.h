// The flow-file lines of one run, gathered per node, so that each node's
// busy flag is taken once and its lines are appended in one write. A
// downlink stays unfinished in the journal until its lines are in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "common/flow_names.h"

struct FlowDownlink {
  std::string journal_name;  // the record whose downlink it is
  size_t downlink = 0;       // its index there
  std::string tic_name;      // the received TIC, for the log
  FidoAddress address;
  std::string lines;         // whole lines: the file, then its TIC
  // An earlier run got as far as naming its TIC, so it may have appended
  // these lines already.
  bool maybe_written = false;
  // For the run history.
  std::string area;
  std::string file;
};

struct FlowNode {
  FlowNames names;
  std::vector<FlowDownlink> downlinks;
};

struct FlowBatch {
  std::vector<FlowNode> nodes;  // in order of first use

  void Add(const FlowNames& names, FlowDownlink downlink) {
    for (FlowNode& n : nodes) {
      if (n.names.flow_file == names.flow_file) {
        n.downlinks.push_back(std::move(downlink));
        return;
      }
    }
    nodes.push_back({names, {}});
    nodes.back().downlinks.push_back(std::move(downlink));
  }
};
