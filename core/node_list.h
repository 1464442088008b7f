// NodeList: every record of TICPASS.DAT, in file order, for the whole run.
#pragma once

#include <string_view>
#include <vector>

#include "config/data_file_names.h"
#include "config/list_records.h"

struct RunSetup;

void AddNode(RunSetup& setup, const NodeRecord& node);
void ClearNodes(RunSetup& setup);

// The first node whose address, as FormatAddress with the point makes it,
// equals the text; nullptr when none does.
const NodeRecord* FindNodeByAddressText(const RunSetup& setup, std::string_view address_text);
