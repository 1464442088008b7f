// ImportTally: the files imported in this run, counted per area.
#pragma once

#include <cstdint>

struct RunContext;

// Adds n to the area's entry, or appends an entry (area, n) at the tail.
void AddImport(RunContext& ctx, uint16_t area_number, uint16_t n);
void ClearImports(RunContext& ctx);
