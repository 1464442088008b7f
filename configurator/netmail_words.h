// The words the editors show for a netmail routing number.
#pragma once

#include <cstdint>

// 1 Hold, 2 Crash, 3 None, 4 Direct; "" for any other number.
const char* RoutingWord(uint16_t routing);
