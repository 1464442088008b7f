#include "core/node_list.h"

#include "common/fido_address.h"
#include "core/run_context.h"

void AddNode(RunSetup& setup, const NodeRecord& node) { setup.nodes.push_back(node); }

void ClearNodes(RunSetup& setup) { setup.nodes.clear(); }

const NodeRecord* FindNodeByAddressText(const RunSetup& setup, std::string_view address_text) {
  for (const NodeRecord& n : setup.nodes)
    if (FormatAddress(n.Address) == address_text) return &n;
  return nullptr;
}
