// The editor of TICAREAS.DAT: the list of file echoes, the form of one
// area, and its pickers (BBS file area, own address, downlinks).
#pragma once

#include <string>

#include "config/list_records.h"
#include "configurator/session.h"
#include "platform/result.h"

[[nodiscard]] Status EditAreas(Session& session);

// The BBS file area for an area: 0 for the pass-through entry, else the
// chosen area's number. The list closes on any of its keys with the
// highlighted entry taken.
int PickBbsFileArea(Session& session, const std::string& area_name);
// One of the node's addresses from the area editor's copy of TICBBS.DAT:
// the main address (even when empty), then each AKA in use.
std::string PickAka(Session& session);
// Adds and removes downlinks in the record's slots until Esc.
void EditDownlinks(Ui& ui, AreaRecord& area);
// Asks for one node address and answers the typed text.
std::string AskNodeAddress(Ui& ui);
