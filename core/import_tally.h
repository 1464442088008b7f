// ImportTally: the files imported in this run, counted per area.
#pragma once

#include <cstdint>

struct RunState;

// Adds n to the area's entry, or appends an entry (area, n) at the tail.
void AddImport(RunState& run, uint16_t area_number, uint16_t n);
void ClearImports(RunState& run);
