#include "core/node_list.h"

#include "common/fido_address.h"
#include "core/run_context.h"

void AddNode(RunContext& ctx, const NodeRecord& node) { ctx.nodes.push_back(node); }

void ClearNodes(RunContext& ctx) { ctx.nodes.clear(); }

NodeRecord* FindNodeByAddressText(RunContext& ctx, std::string_view address_text) {
  for (NodeRecord& n : ctx.nodes)
    if (FormatAddress(n.Address) == address_text) return &n;
  return nullptr;
}
