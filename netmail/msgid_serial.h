// The serial of a MSGID line: eight hex digits that no other message of
// this node carries for years. It is the clock in tenths of a second since
// 1970 (it comes round after 13 years), and within a run one above the
// last when the clock has not moved on, so a burst of messages never
// repeats one; runs one after another (the run lock sees to that) start
// above the serials of earlier runs unless one wrote more than ten
// messages a second for longer than the pause before the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

uint32_t MsgIdSerial(const DosDateTime& now, std::optional<uint32_t> last);

// "0a1b2c3d"
std::string SerialText(uint32_t serial);
