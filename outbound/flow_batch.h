// The flow-file lines of one run, gathered per node, so that each node's
// busy flag is taken once and its lines are appended in one write. A
// downlink stays unfinished in the journal until its lines are in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/fido_address.h"
#include "core/run_context.h"
#include "outbound/flow_names.h"

struct FlowDownlink {
  std::string journal_name;  // the record whose downlink it is
  size_t downlink = 0;       // its index there
  std::string tic_name;      // the received TIC, for the log
  FidoAddress address;
  std::string lines;  // whole lines: the file, then its TIC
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

// What a batch may hold before its lines are delivered in the middle of
// the run: a long run would otherwise keep every line of it until its end.
constexpr size_t kFlowBatchMostBytes = size_t(512) << 10;

// The flow-file names of each downlink address the run sent to, made once
// per address (their directory and flavour do not change during a run).
using FlowNamesByAddress = std::unordered_map<uint64_t, FlowNames>;

// An address as one key: zone, net, node and point side by side.
inline uint64_t FlowAddressKey(const FidoAddress& a) {
  return uint64_t(a.zone) << 48 | uint64_t(a.net) << 32 | uint64_t(a.node) << 16 |
         uint64_t(a.point);
}

struct FlowBatch {
  std::vector<FlowNode> nodes;  // in order of first use
  size_t bytes = 0;             // about what the downlinks take in memory
  // Where each flow file's node is in `nodes`: a hub of many downlinks
  // adds each downlink's lines without a walk over every node.
  std::unordered_map<std::string, size_t> node_of_flow_file;
  // Kept from one delivery to the next (ForNextDelivery).
  FlowNamesByAddress names_by_address;

  bool Full() const { return bytes >= kFlowBatchMostBytes; }

  static size_t BytesOf(const FlowDownlink& d) {
    return sizeof(FlowDownlink) + d.journal_name.size() + d.tic_name.size() + d.lines.size();
  }

  void Add(const FlowNames& names, FlowDownlink downlink) {
    bytes += BytesOf(downlink);
    auto [at, added] = node_of_flow_file.try_emplace(names.flow_file, nodes.size());
    if (added) nodes.push_back({names, {}});
    nodes[at->second].downlinks.push_back(std::move(downlink));
  }

  // An empty batch for what comes after a delivery, with the names kept.
  FlowBatch ForNextDelivery() {
    FlowBatch next;
    next.names_by_address = std::move(names_by_address);
    return next;
  }
};

// The batch of the run, made when first asked for.
inline FlowBatch& FlowBatchOf(RunState& state) {
  if (!state.flow_batch) state.flow_batch = std::make_shared<FlowBatch>();
  return *state.flow_batch;
}
