#include "core/node_list.h"

#include <optional>

#include "common/fido_address.h"
#include "core/run_context.h"

void AddNode(RunState& state, const NodeRecord& node) { state.nodes.push_back(node); }

void ClearNodes(RunState& state) { state.nodes.clear(); }

const NodeRecord* FindNodeByAddressText(const RunState& state, std::string_view address_text) {
  // The text read once: FormatAddress writes each address one way only,
  // so a node's address formats as the text exactly when it is the address
  // the text reads as, written that way.
  std::optional<FidoAddress> wanted;
  if (!address_text.empty()) {
    wanted = ReadAddress(address_text);
    if (!wanted || !FormatsAs(*wanted, address_text)) return nullptr;
  }
  for (const NodeRecord& n : state.nodes) {
    if (wanted ? n.Address.zone != 0 && SameAddress(n.Address, *wanted) : n.Address.zone == 0)
      return &n;
  }
  return nullptr;
}
