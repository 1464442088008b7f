// The editors of TICPASS.DAT (connected nodes, with their robot passwords
// and netmail flags) and TICLINK.DAT (uplinks, with their area lists).
#pragma once

#include <cstdint>

#include "configurator/session.h"
#include "platform/result.h"

[[nodiscard]] Status EditNodes(Session& session);
[[nodiscard]] Status EditUplinks(Session& session);

// None -> Direct -> Hold -> Crash -> None; 0 or above 4 counts as None.
uint16_t NextRoutingType(uint16_t current);
// Delete -> Truncate -> Delete; a new node's 0 gives Delete.
uint16_t NextKillFileType(uint16_t current);
