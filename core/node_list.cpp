#include "core/node_list.h"

#include "common/fido_address.h"
#include "core/run_context.h"

void AddNode(RunState& state, const NodeRecord& node) { state.nodes.push_back(node); }

void ClearNodes(RunState& state) { state.nodes.clear(); }

const NodeRecord* FindNodeByAddressText(const RunState& state, std::string_view address_text) {
  for (const NodeRecord& n : state.nodes)
    if (FormatAddress(n.Address) == address_text) return &n;
  return nullptr;
}
