// NodeList: every record of TICPASS.DAT, in file order, for the whole run.
#pragma once

#include <string_view>
#include <vector>

#include "config/list_records.h"

struct RunContext;

constexpr const char* kNodeFileName = "TICPASS.DAT";

void AddNode(RunContext& ctx, const NodeRecord& node);
void ClearNodes(RunContext& ctx);

// The first node whose address, as FormatAddress with the point makes it,
// equals the text; nullptr when none does.
NodeRecord* FindNodeByAddressText(RunContext& ctx, std::string_view address_text);
