// NodeList: every record of TICPASS.DAT, in file order, for the whole run.
#pragma once

#include <string_view>
#include <vector>

#include "config/data_file_names.h"
#include "config/list_records.h"

struct RunState;

void AddNode(RunState& state, const NodeRecord& node);
void ClearNodes(RunState& state);

// The first node whose address, as FormatAddress with the point makes it,
// equals the text; nullptr when none does.
const NodeRecord* FindNodeByAddressText(const RunState& state, std::string_view address_text);
